// SPDX-License-Identifier: GPL-3.0-or-later
// `yasliste kura`: the pre-school draw from the command line. Without a seed it makes the
// draw list to post; with one it draws, writes the record and the results; with --check
// it recomputes a kept result and says what differs.
#include "app/kura_command.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "classlist/class_list.h"
#include "classlist/list_files.h"
#include "classlist/output_file.h"
#include "enrolment/status.h"
#include "formats/csv.h"
#include "kura/draw.h"
#include "kura/outputs.h"

namespace yas::app {

namespace {

// Takes the command through stages: the arguments become Options, the plan, rules and applicant
// list become a Loaded with its draw list, and the seed then decides what follows. Without a seed
// the draw list is written out; with one the draw is made and either compared with a kept result
// or written as record, results and public lists. Parse and Load give back either their product or
// an exit status, and by then the message or help has been printed, so the caller just returns the
// status. Messages and counts go to standard error, leaving standard output to the help, the CSV
// table and the check's verdict.
constexpr int kDone = 0;
constexpr int kDiffers = 1;
constexpr int kNothingDone = 2;

constexpr const char* kHelp =
    R"(Kullanım: yasliste kura --plan PLAN [SEÇENEKLER] [LİSTE|-]

Okul öncesi kura: başvuru listesini plana göre kura listesine çevirir, kurayı çeker,
tutanağı ve sonuçları yazar, çekilmiş bir kurayı denetler.

  Kuradan önce (ilan edilecek kura listesi ve parmak izi):
    yasliste kura --plan plan.json basvurular.xlsx --output kura-listesi.pdf --public ilan.pdf
  Kura (tohum salonda, herkesin önünde üretilir):
    yasliste kura --plan plan.json --seed "3 6 1 4 2" --seed-how "Velilerin attığı zar"
      basvurular.xlsx --output tutanak.pdf --output sonuc.xlsx --public ilan.pdf --result sonuc.json
  Denetim (aynı liste, plan ve tohumla yeniden hesaplar):
    yasliste kura --plan plan.json --seed "3 6 1 4 2" --check sonuc.json basvurular.xlsx

Her başvurunun anahtarı, tohum, listenin parmak izi ve kura numarasının birer satır
olarak SHA-256 özetidir:  printf '%s\n%s\n%s\n' TOHUM PARMAK_İZİ NO | sha256sum
Her grupta önce kurasız yerleşenler, sonra öncelik sırasıyla, her öncelikte anahtarı
küçükten büyüğe olanlar yer alır; kalanlar aynı sırayla yedek listededir.

Seçenekler:
  --plan DOSYA       kura planı (JSON): okul, eğitim yılı, kural takımı, gruplar ve
                     yerleri, öncelikler, kurasız ve erteleme sütunları
  --seed TOHUM       kura tohumu, salonda üretildiği gibi; verilmezse kura çekilmez,
                     yalnız kura listesi hazırlanır
  --seed-how METİN   tohumun nasıl üretildiği (tutanağa yazılır)
  --place METİN      kuranın yapıldığı yer (tutanağa yazılır)
  --date GG.AA.YYYY  kuranın tarihi; verilmezse bugün
  --time SS:DD       kuranın saati; verilmezse şimdi
  --output DOSYA     .pdf: kura listesi ya da tutanak; .csv ya da .xlsx: tablo olarak
                     kura listesi ya da sonuç; birden çok kez verilebilir. Hiç
                     verilmezse tablo CSV olarak standart çıktıya yazılır
  --public DOSYA     adları gizlenmiş (“Ay*** Yıl***”) ilan listesi: .pdf, .csv, .xlsx
  --result DOSYA     sonucu denetim için saklar (JSON)
  --check DOSYA      saklanmış sonucu yeniden hesaplar: “Aynı sonuç.” ya da farklar
  --rules KURAL      planın kural takımı yerine bir kural dosyası (.json)
  --sheet, --date-column, --header-row   listenin yeri, yasliste'deki gibi
  --help             bu yardımı gösterir

Liste parmak izi ve sayılar standart hataya yazılır.

Çıkış durumu: 0 tamam (denetimde: aynı sonuç); 1 denetimde fark var; 2 hiçbir şey
yapılamadı, dosya yazılmadı.
)";

// An optional field tells an option that was not given from one given an empty value. The checks
// at the end of Parse and the choice of path in RunKura rest on that difference.
struct Options {
  std::optional<std::string> plan;
  std::optional<std::string> seed;
  std::string seedHow;
  std::string place;
  std::optional<std::string> date;
  std::optional<std::string> time;
  std::vector<std::string> outputs;
  std::vector<std::string> publics;
  std::optional<std::string> result;
  std::optional<std::string> check;
  std::optional<std::string> rules;
  classlist::ListOptions where;
  std::string input = "-";
};

// Returns the status so that a caller can print and leave in one statement. In Parse and Load the
// int becomes the status side of their variant.
int Fail(const std::string& message) {
  std::cerr << "yasliste kura: " << message << '\n';
  return kNothingDone;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// strftime leaves the buffer unspecified when the result does not fit. The longest format used
// here, day to minute, gives 16 characters, well inside 64.
std::string Formatted(const char* format) {
  const std::tm local = LocalNow();
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// Reads from left to right. A repeated option replaces its earlier value, except --output and
// --public, which collect every path. --help ends the reading at once, so a mistake after it is
// not reported, while one before it is.
std::variant<Options, int> Parse(const std::vector<std::string>& args) {
  Options o;
  // Kept apart from the input name, whose default "-" looks the same as a "-" typed by the user.
  bool inputGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return kDone;
    }
    // Must agree with the chain of comparisons below: its last branch takes whatever name is left
    // as --header-row, so a name added only here would be read as a row number.
    static const char* const kValued[] = {"--plan", "--seed", "--seed-how", "--place", "--date", "--time",
                                          "--output", "--public", "--result", "--check", "--rules", "--sheet",
                                          "--date-column", "--header-row"};
    const bool valued = std::find(std::begin(kValued), std::end(kValued), arg) != std::end(kValued);
    if (valued) {
      if (i + 1 >= args.size()) return Fail(arg + " bir değer ister. Yardım için: yasliste kura --help");
      // The next argument is taken as the value whatever it looks like, and the index moves past
      // it so that it is not read again as an option or a list.
      const std::string& v = args[++i];
      if (arg == "--plan") o.plan = v;
      else if (arg == "--seed") o.seed = v;
      else if (arg == "--seed-how") o.seedHow = v;
      else if (arg == "--place") o.place = v;
      else if (arg == "--date") o.date = v;
      else if (arg == "--time") o.time = v;
      else if (arg == "--output") o.outputs.push_back(v);
      else if (arg == "--public") o.publics.push_back(v);
      else if (arg == "--result") o.result = v;
      else if (arg == "--check") o.check = v;
      else if (arg == "--rules") o.rules = v;
      else if (arg == "--sheet") o.where.sheet = v;
      else if (arg == "--date-column") o.where.dateColumn = v;
      else {
        // The order matters: only digits, and at most seven of them, reach stoul, so it cannot
        // throw. 9999999 is the largest row accepted; "0" and "000" pass the first tests and are
        // refused by the last.
        if (v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(v) == 0) {
          return Fail("--header-row 1 ya da daha büyük bir satır numarası ister: “" + v + "”");
        }
        o.where.headerRow = std::stoul(v);
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      // A lone "-" does not come here but goes on to be taken as the input, while "-x" is refused.
      return Fail("bilinmeyen seçenek “" + arg + "”. Yardım için: yasliste kura --help");
    } else if (inputGiven) {
      return Fail("birden çok liste verildi; kura bir başvuru listesiyle çekilir.");
    } else {
      o.input = arg;
      inputGiven = true;
    }
  }
  // The options are checked against each other only after all are read, so their order on the
  // command line does not matter.
  if (!o.plan) return Fail("kura planı verilmedi (--plan DOSYA). Yardım için: yasliste kura --help");
  // A check draws again and compares, which cannot be done without the seed.
  if (o.check && !o.seed) return Fail("--check, kuranın tohumunu da ister (--seed).");
  if (o.check && (!o.outputs.empty() || !o.publics.empty() || o.result)) {
    return Fail("--check yalnız denetler, dosya yazmaz; --output, --public ve --result ile birlikte verilmez.");
  }
  if (o.result && !o.seed) return Fail("--result bir kura sonucu yazar; tohumu --seed ile verin.");
  return o;
}

// Gives the rule set, or the message to show. A file given with --rules is used as it is, without
// comparing its id with the one the plan names; otherwise the installed set with the plan's id is
// looked up.
std::variant<enrolment::RuleSet, std::string> RulesFor(const Options& o, const kura::Plan& plan) {
  if (o.rules) {
    auto loaded = enrolment::LoadRuleSet(*o.rules);
    if (auto* error = std::get_if<enrolment::RuleSetError>(&loaded)) return error->message;
    return std::get<enrolment::RuleSet>(loaded);
  }
  auto installed = classlist::LoadRuleFolder(classlist::InstalledRulesFolder());
  if (auto* why = std::get_if<std::string>(&installed)) return *why;
  for (enrolment::RuleSet& rules : std::get<std::vector<enrolment::RuleSet>>(installed)) {
    // The set can be moved out because the loaded folder is local and is dropped on return.
    if (rules.id == plan.rules) return std::move(rules);
  }
  return "Planın kural takımı “" + plan.rules + "” kurulu değil; bir kural dosyasını --rules ile verin.";
}

// A table to .csv or .xlsx, or a document to .pdf, each put in place only when whole.
std::optional<std::string> WriteOutput(const std::string& path, const std::string& input,
                                       const kura::Table& table, const formats::Document& document) {
  // The extension decides which of the two arguments is used: the document for .pdf, the table for
  // the others. An empty return means success.
  const auto kind = classlist::OutputKindOf(path);
  if (!kind) return "“" + path + "”: çıktı .pdf, .csv ya da .xlsx olmalı.";
  if (*kind == classlist::OutputKind::Pdf) return classlist::WriteDocumentFile(path, document, input);
  auto created = classlist::OutputFile::Create(path, input);
  if (auto* why = std::get_if<std::string>(&created)) return *why;
  auto& file = std::get<std::unique_ptr<classlist::OutputFile>>(created);
  // Returning here skips Commit, which is what keeps a table that failed midway from being put in
  // place.
  if (auto failure = kura::WriteTable(table, file->writer())) return path + ": " + failure->message;
  return file->Commit();
}

void Summarise(const kura::ResolvedPlan& plan, const kura::DrawList& draw) {
  std::cerr << "yasliste kura: liste parmak izi: " << draw.fingerprint << '\n';
  for (std::size_t g = 0; g < plan.plan.groups.size(); ++g) {
    std::size_t n = 0;
    // An applicant's group is the position of that group in the plan, so one whose number matches
    // no position is counted nowhere.
    for (const kura::Applicant& a : draw.applicants) n += a.group == static_cast<int>(g) ? 1 : 0;
    std::cerr << "yasliste kura: " << plan.plan.groups[g].name << ": " << n << " başvuru, "
              << plan.plan.groups[g].places << " yer\n";
  }
  if (!draw.excluded.empty()) {
    // The first ones here, to be seen at once; all of them on the draw list.
    constexpr std::size_t kShown = 20;
    std::cerr << "yasliste kura: kuraya katılamayan " << draw.excluded.size() << " başvuru:\n";
    for (std::size_t i = 0; i < std::min(kShown, draw.excluded.size()); ++i) {
      std::cerr << "  " << draw.excluded[i].record << ". satır: " << draw.excluded[i].reason << '\n';
    }
    // With 23 excluded, 20 lines are printed and this one tells of the other 3.
    if (draw.excluded.size() > kShown) {
      std::cerr << "  … ve " << draw.excluded.size() - kShown << " başvuru daha; hepsi kura listesinde.\n";
    }
  }
}

// Gives three outcomes: kDone for the same result, kDiffers with the differences listed, and,
// through Fail, kNothingDone when the kept file cannot be opened or compared.
int Check(const Options& o, const kura::ResolvedPlan& plan, const kura::DrawList& draw,
          const kura::DrawResult& result) {
  std::ifstream in(*o.check, std::ios::binary);
  if (!in) return Fail("saklanmış sonuç açılamadı: “" + *o.check + "”.");
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto checked = kura::CheckDraw(kept, result, draw, plan);
  if (auto* why = std::get_if<std::string>(&checked)) return Fail(*o.check + ": " + *why);
  const kura::CheckReport& report = std::get<kura::CheckReport>(checked);
  if (report.same) {
    std::cout << "Aynı sonuç.\n";
    return kDone;
  }
  std::cout << "Sonuç farklı.\n";
  for (const std::string& line : report.differences) std::cout << line << '\n';
  return kDiffers;
}

}  // namespace

namespace {

// What every use of the command starts from: the plan, the rules, the applicants and
// their draw list.
struct Loaded {
  // Must stay the first member: Load starts the struct with the rules alone, by position, and
  // fills in the rest later.
  enrolment::RuleSet rules;
  kura::ApplicantList applicants;
  kura::ResolvedPlan plan;
  kura::DrawList draw;
};

// The order follows what each step needs: the plan names the rule set and the school year, the
// applicants are read by the rules, and the plan is resolved against the header of the list just
// read. The first failure ends the loading.
std::variant<Loaded, int> Load(const Options& o) {
  auto loadedPlan = kura::LoadPlan(*o.plan);
  if (auto* why = std::get_if<std::string>(&loadedPlan)) return Fail(*why);
  const kura::Plan& plan = std::get<kura::Plan>(loadedPlan);
  auto chosen = RulesFor(o, plan);
  if (auto* why = std::get_if<std::string>(&chosen)) return Fail(*why);
  Loaded in{std::move(std::get<enrolment::RuleSet>(chosen))};

  auto list = classlist::OpenList(o.input);
  if (auto* why = std::get_if<std::string>(&list)) return Fail(*why);
  // A copy, since the options are const; the plan's school year and the list's file name are added
  // to what the user gave. For "lists/a.xlsx" the name is "a.xlsx", and for standard input it is
  // empty.
  classlist::ListOptions where = o.where;
  where.schoolYear = plan.schoolYear;
  where.fileName = o.input == "-" ? std::string() : std::filesystem::path(o.input).filename().string();
  auto read = kura::ReadApplicants(*std::get<classlist::OpenedList>(list).reader, in.rules, where);
  if (auto* failure = std::get_if<classlist::ListFailure>(&read)) {
    return Fail((o.input == "-" ? "standart girdi" : o.input) + ": " + failure->message);
  }
  in.applicants = std::move(std::get<kura::ApplicantList>(read));
  auto resolved = kura::ResolvePlan(plan, in.applicants.header);
  if (auto* why = std::get_if<std::string>(&resolved)) return Fail(*why);
  in.plan = std::move(std::get<kura::ResolvedPlan>(resolved));
  in.draw = kura::MakeDrawList(in.applicants, in.plan);
  // Printed before any draw, so the fingerprint is shown in all three uses: preparing the list,
  // drawing and checking.
  Summarise(in.plan, in.draw);
  return in;
}

// Each output (and each public one, masked) gets the table or the document its
// extension calls for; with none, the table goes to standard output.
template <typename MakeTable, typename MakeDocument>
int WriteAll(const Options& o, bool resultKept, MakeTable table, MakeDocument document) {
  // The unmasked outputs come first, then the public ones. The table and the document are both
  // made afresh for each path, though WriteOutput uses only one of them.
  for (const bool masked : {false, true}) {
    for (const std::string& path : masked ? o.publics : o.outputs) {
      if (auto why = WriteOutput(path, o.input, table(masked), document(masked))) return Fail(*why);
    }
  }
  // A --result file counts as output, so with it alone nothing goes to standard output. A --public
  // path alone has the same effect.
  if (o.outputs.empty() && o.publics.empty() && !resultKept) {
    auto writer = formats::MakeCsvWriter(std::cout, /*byteOrderMark=*/false);
    if (auto failure = kura::WriteTable(table(false), *writer)) return Fail(failure->message);
  }
  return kDone;
}

}  // namespace

// Everything that can be refused from the arguments or the input files is settled before the seed
// is looked at, so both branches start from a complete Loaded.
int RunKura(const std::vector<std::string>& args, const char* version) {
  const auto parsed = Parse(args);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& o = std::get<Options>(parsed);
  auto loaded = Load(o);
  if (const int* status = std::get_if<int>(&loaded)) return *status;
  const Loaded& in = std::get<Loaded>(loaded);
  const std::string footer = std::string("yasliste ") + version + " · " + Formatted("%d.%m.%Y %H:%M");

  // Passing false for the kept result is right here because Parse refuses --result without a seed.
  if (!o.seed) {
    return WriteAll(
        o, false, [&](bool masked) { return kura::DrawListTable(in.applicants, in.plan, in.draw, masked); },
        [&](bool masked) { return kura::DrawListDocument(in.applicants, in.plan, in.draw, in.rules, masked, footer); });
  }
  auto drawn = kura::Draw(in.plan, in.draw, *o.seed);
  if (auto* why = std::get_if<std::string>(&drawn)) return Fail(*why);
  const kura::DrawResult& result = std::get<kura::DrawResult>(drawn);
  // Leaves before the record is put together and before anything is written; Parse has already
  // refused the output options alongside --check.
  if (o.check) return Check(o, in.plan, in.draw, result);

  kura::DrawAct act;
  // A date or time from the user goes into the record as typed, with no check of its form; the
  // clock only fills in what was not given.
  act.date = o.date.value_or(Formatted("%d.%m.%Y"));
  act.time = o.time.value_or(Formatted("%H:%M"));
  act.place = o.place;
  act.seedHow = o.seedHow;
  act.program = std::string("yasliste ") + version;
  if (o.result) {
    // Written ahead of the record and the tables, so a failure here ends the command before any of
    // them is started.
    if (auto why = classlist::WriteTextFile(*o.result, kura::ResultJson(result, in.draw, in.plan), o.input)) {
      return Fail(*why);
    }
  }
  const int status = WriteAll(
      o, o.result.has_value(),
      [&](bool masked) { return kura::ResultTable(in.applicants, in.plan, in.draw, result, masked); },
      [&](bool masked) {
        // The public document is built without the applicant list or the details of the act,
        // whereas the table above takes the same arguments either way and is masked by its flag.
        return masked ? kura::PublicResultDocument(in.plan, in.draw, result, footer)
                      : kura::RecordDocument(in.applicants, in.plan, in.draw, result, in.rules, act, footer);
      });
  // The seed is reported only once all the outputs have succeeded.
  if (status == kDone) std::cerr << "yasliste kura: tohum: " << result.seed << '\n';
  return status;
}

}  // namespace yas::app
