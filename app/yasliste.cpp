// SPDX-License-Identifier: GPL-3.0-or-later
// yasliste: a class list in, every child's months, enrolment status and its explanation
// out, under the rule set in force.
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/kura_command.h"
#include "classlist/class_list.h"
#include "classlist/list_files.h"
#include "enrolment/status.h"
#include "formats/csv.h"

namespace {

using namespace yas;
using namespace std::chrono;

// These are the process exit statuses, also listed at the end of the help text, so the two must
// change together. Help, version and a successful --ranges run also end with 0, although no child
// is computed there.
constexpr int kAllComputed = 0;
constexpr int kSomeErrors = 1;
constexpr int kNothingDone = 2;

// The raw string is printed byte for byte, so its line breaks and indentation are what the user
// sees. It restates rules kept elsewhere in the code, such as option names, defaults and exit
// statuses, and nothing ties them together but hand editing.
constexpr const char* kHelp =
    R"(Kullanım: yasliste [SEÇENEKLER] [DOSYA|-]
          yasliste --ranges [--year YYYY] [--rules KURAL] [--output DOSYA]
          yasliste kura --plan PLAN [SEÇENEKLER] [LİSTE|-]   (okul öncesi kura;
                        ayrıntılar: yasliste kura --help)

Bir sınıf listesini okur ve her satırın sonuna üç sütun ekler:
  Ay        kayıt yılının 30 Eylül'ünde doldurulmuş ay sayısı
  Durum     kayıt durumu kodu (ILKOKUL_ZORUNLU, ILKOKUL, ... ya da HATA)
  Açıklama  durumun Türkçe açıklaması ya da satırın neden hesaplanamadığı
Liste; .xlsx, Excel 97–2003 .xls (e-Okul raporları), LibreOffice .ods, bir web
sayfasının “Excel'e aktar” dosyası, CSV ya da sekmeyle ayrılmış metin (UTF-8,
Windows-1254, UTF-16) olabilir; türü adından değil içeriğinden anlaşılır.
Başlığın üstündeki başlık satırları, alt alta dizilmiş şubeler ve dipnotlar tanınır:
bunlar çıktıda yerlerinde, değişmeden kalır ve sayılmaz; şubeli listelere “Şube”
sütunu eklenir. Her girdi satırı, aynı sırada, bir çıktı satırı verir; girdinin
sütunları olduğu gibi kalır. DOSYA verilmezse ya da “-” ise liste standart girdiden
okunur. Okunan sayfa ve doğum tarihi sütunu standart hataya yazılır.

Seçenekler:
  --year YYYY         eğitim öğretim yılının başladığı yıl (2025–2026 için 2025);
                      verilmezse 30 Eylül'e kadar bu yıl, 1 Ekim'den sonra gelecek yıl
  --rules KURAL       kural takımı: 2019 (yürürlükte), 2013 (ana penceredeki öneri)
                      ya da bir kural dosyası (.json); verilmezse yürürlükteki takım
  --output DOSYA      çıktı dosyası: .csv (UTF-8, “;” ile), .xlsx ya da .pdf;
                      verilmezse CSV standart çıktıya yazılır
  --date-column SÜTUN doğum tarihi sütunu: sıra numarası (1'den başlar) ya da başlığı;
                      verilmezse “Doğum Tarihi” başlığından ya da içeriğinden bulunur
  --sheet SAYFA       okunacak sayfa: adı ya da sıra numarası (1'den başlar);
                      verilmezse doğum tarihi sütunu olan ilk sayfa
  --header-row N      başlık satırının numarası (1'den başlar), bulunamadığında
  --ranges            her durumun doğum tarihi aralığını yazar (liste okumaz)
  --help              bu yardımı gösterir
  --version           sürümü gösterir

Tarihler gün.ay.yıl, gün/ay/yıl ya da yıl-ay-gün biçiminde, yıl dört haneli olmalıdır.

Çıkış durumu: 0 bütün çocuklar hesaplandı; 1 bazı çocukların doğum tarihi
kullanılamadı, satırları HATA (çıktı yine de yazıldı); 2 hiçbir şey yapılamadı (dosya
okunamadı, doğum tarihi sütunu yok ya da birden çok aday var, kural dosyası bozuk),
çıktı yazılmadı.
)";

// An empty optional means the option was not given, and the default is chosen where the value is
// used: the year in main, the rule set in ChooseRules, the output in Destination::Open. An input
// of "-" stands for standard input.
struct Options {
  std::optional<int> year;
  std::optional<std::string> rules;
  std::optional<std::string> output;
  std::optional<std::string> dateColumn;
  std::optional<std::string> sheet;
  std::optional<std::size_t> headerRow;
  std::string input = "-";
  bool ranges = false;
};

// The options that say where the list is, as the engine's failure asks.
std::string OptionHint(const classlist::WhereToSay& say) {
  using What = classlist::WhereToSay::What;
  // Each hint begins with a space because WriteList appends it directly to the failure message.
  // With no example column the general advice is given; with one, say "Doğum", the hint ends in
  // --date-column "Doğum".
  switch (say.what) {
    case What::Nothing: return {};
    case What::DateColumn:
      return say.example.empty() ? " Doğum tarihi sütununu --date-column ile belirtin."
                                 : " Doğru sütunu --date-column ile belirtin, örneğin --date-column \"" +
                                       say.example + "\".";
    case What::SheetAndDateColumn: return " Sayfayı --sheet, sütunu --date-column ile belirtin.";
  }
  // Reached only if the value matches none of the cases; without it control would run off the end
  // of a function that must return a string.
  return {};
}

// Returns the status as well as printing, so a caller can stop with `return Fail(...)`. In
// SetOption and ParseArguments the int converts into the optional or variant they return.
int Fail(const std::string& message) {
  std::cerr << "yasliste: " << message << '\n';
  return kNothingDone;
}

std::optional<int> ParseYear(const std::string& text) {
  // Checking length and digits first means std::stoi gets no sign, space or overflowing number and
  // so cannot throw. "0999" passes this test, becomes 999 and is turned away by the range test
  // below.
  if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int y = std::stoi(text);
  // The school year and the next must both lie in the range dates are handled in.
  if (y < 1601 || y > 9998) return std::nullopt;
  return y;
}

year_month_day Today() {
  const std::time_t now = std::time(nullptr);
  // The date is taken in the machine's local time zone, so around midnight it follows the local
  // day and not UTC. tm_year counts from 1900 and tm_mon from 0: 125 and 8 become September 2025.
  std::tm local{};
  localtime_r(&now, &local);
  return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
         day{static_cast<unsigned>(local.tm_mday)};
}

// The set named by id among the installed ones, or else a rule file by its path.
std::variant<enrolment::RuleSet, std::string> ChooseRules(const Options& options) {
  // The installed sets are loaded whatever --rules says, because both the default and an id are
  // looked up among them. If loading fails, that error is returned before a rule file's path is
  // considered.
  auto installed = classlist::LoadRuleFolder(classlist::InstalledRulesFolder());
  if (auto* why = std::get_if<std::string>(&installed)) return *why;
  const auto& sets = std::get<std::vector<enrolment::RuleSet>>(installed);
  if (!options.rules) {
    const enrolment::RuleSet* inForce = enrolment::InForce(sets, Today());
    if (inForce == nullptr) return std::string("Bugün yürürlükte olan bir kural takımı yok.");
    // The set is copied into the result, since the installed sets are local and are gone once this
    // function returns.
    return *inForce;
  }
  for (const enrolment::RuleSet& rules : sets) {
    if (rules.id == *options.rules) return rules;
  }
  // An installed id has already won over a file of the same name. What remains counts as a path
  // only if it contains a slash or ".json": "okul.json" and "./okul" go to LoadRuleSet, while a
  // plain "2020" that matches no id gets the list of known ids.
  if (options.rules->find('/') == std::string::npos && options.rules->find(".json") == std::string::npos) {
    std::string known;
    for (const enrolment::RuleSet& rules : sets) known += (known.empty() ? "" : ", ") + rules.id;
    return "Böyle bir kural takımı yok: “" + *options.rules + "” (kurulu olanlar: " + known +
           "; bir dosya için yolunu verin).";
  }
  enrolment::RuleSetResult loaded = enrolment::LoadRuleSet(*options.rules);
  if (auto* error = std::get_if<enrolment::RuleSetError>(&loaded)) return error->message;
  return std::get<enrolment::RuleSet>(loaded);
}

// Where the rows go: a file renamed into place when whole, or standard output.
class Destination {
 public:
  // Exactly one of the two pointers is set on success, which writer() and Commit() rely on.
  // Failure is returned as text for the caller to pass to Fail.
  static std::variant<Destination, std::string> Open(const Options& options) {
    Destination d;
    if (options.output) {
      auto created = classlist::OutputFile::Create(*options.output, options.input);
      if (auto* why = std::get_if<std::string>(&created)) return *why;
      d.file_ = std::move(std::get<std::unique_ptr<classlist::OutputFile>>(created));
    } else {
      d.stdoutWriter_ = formats::MakeCsvWriter(std::cout, /*byteOrderMark=*/false);
    }
    return d;
  }
  formats::ListWriter& writer() { return file_ ? file_->writer() : *stdoutWriter_; }
  // Call this only after the writer has finished without error. For standard output there is
  // nothing to move into place, so it reports success with an empty optional.
  std::optional<std::string> Commit() { return file_ ? file_->Commit() : std::nullopt; }

 private:
  std::unique_ptr<classlist::OutputFile> file_;
  std::unique_ptr<formats::ListWriter> stdoutWriter_;
};

int WriteRanges(const Options& options, const enrolment::RuleSet& rules, int schoolYear) {
  // PDF is refused before the destination is opened, so a refused request creates no output.
  if (options.output && classlist::OutputKindOf(*options.output) == classlist::OutputKind::Pdf) {
    return Fail("Doğum tarihi aralıkları .csv ya da .xlsx olarak yazılır.");
  }
  auto opened = Destination::Open(options);
  if (auto* why = std::get_if<std::string>(&opened)) return Fail(*why);
  Destination& destination = std::get<Destination>(opened);
  formats::ReportInfo info{classlist::SchoolYearTitle(schoolYear), rules.name, rules.regulation,
                           classlist::RangeColumns(), {}};
  formats::ListWriter& writer = destination.writer();
  writer.Begin(info);
  for (const formats::Row& row : classlist::RangeRows(rules, schoolYear)) {
    writer.Add(row, formats::kNoStatus);
  }
  // A failed Finish returns before Commit, so an incomplete file is not put in place of the
  // requested one.
  if (auto failure = writer.Finish({})) return Fail(failure->message);
  if (auto why = destination.Commit()) return Fail(*why);
  return kAllComputed;
}

// One option's value into `options`; the exit status where the value is refused.
std::optional<int> SetOption(const std::string& arg, const std::string& v, Options& options) {
  // The sense of the result is easily reversed: an empty optional means the value was accepted, a
  // number means the run must end with that status.
  if (arg == "--year") {
    options.year = ParseYear(v);
    if (!options.year) return Fail("--year dört haneli bir yıl ister (1601–9998): “" + v + "”");
  } else if (arg == "--rules") {
    options.rules = v;
  } else if (arg == "--output") {
    options.output = v;
  } else if (arg == "--sheet") {
    options.sheet = v;
  } else if (arg == "--header-row") {
    // The tests run left to right, so std::stoul sees only one to seven digits and can neither
    // throw nor overflow. Its result then rules out "0" and "000".
    if (v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(v) == 0) {
      return Fail("--header-row 1 ya da daha büyük bir satır numarası ister: “" + v + "”");
    }
    options.headerRow = std::stoul(v);
  } else {
    // This branch takes whatever is left, which is --date-column because ParseArguments passes on
    // only six names. An option added to that list needs its own branch above, or its value would
    // land here.
    options.dateColumn = v;
  }
  return std::nullopt;
}

// The command line as options; or the exit status where the run ends with it: help,
// the version, a mistake.
std::variant<Options, int> ParseArguments(const std::vector<std::string>& args) {
  Options options;
  bool inputGiven = false;
  // Arguments take effect in order. A --help ends the run before later mistakes are seen, an
  // earlier mistake ends it before --help, and a repeated option keeps its last value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return kAllComputed;
    } else if (arg == "--version") {
      std::cout << "yasliste " YAS_VERSION "\n";
      return kAllComputed;
    } else if (arg == "--ranges") {
      options.ranges = true;
    } else if (arg == "--year" || arg == "--rules" || arg == "--output" || arg == "--date-column" ||
               arg == "--sheet" || arg == "--header-row") {
      if (i + 1 >= args.size()) return Fail(arg + " bir değer ister. Yardım için: yasliste --help");
      // The pre-increment consumes the value, so the loop does not read it again as an argument.
      // The value is taken whatever it looks like: in "--output --ranges", the output is named
      // "--ranges".
      if (const auto refused = SetOption(arg, args[++i], options)) return *refused;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return Fail("bilinmeyen seçenek “" + arg + "”. Yardım için: yasliste --help");
    } else if (inputGiven) {
      return Fail("birden çok liste verildi; yasliste bir seferde bir liste okur.");
    } else {
      options.input = arg;
      inputGiven = true;
    }
  }
  // Tested after the loop so that the order of --ranges and the file name does not matter. The
  // flag is needed because an explicit "-" looks the same as the default input.
  if (options.ranges && inputGiven) return Fail("--ranges liste okumaz; dosya adını çıkarın.");
  return options;
}

// What was read, so that a list read from the wrong place cannot pass unnoticed.
int Report(const classlist::ListSummary& summary) {
  // Everything here goes to standard error, which keeps the CSV on standard output free of
  // messages.
  if (!summary.sheet.empty()) std::cerr << "yasliste: sayfa: " << summary.sheet << '\n';
  std::cerr << "yasliste: doğum tarihi sütunu: " << summary.dateColumn << '\n';
  for (const std::string& note : summary.notes) std::cerr << "yasliste: uyarı: " << note << '\n';
  if (summary.errors > 0) {
    std::cerr << "yasliste: " << summary.rows << " çocuğun " << summary.errors
              << " tanesi HATA; nedenleri Açıklama sütununda.\n";
    return kSomeErrors;
  }
  return kAllComputed;
}

int WriteList(const Options& options, const enrolment::RuleSet& rules, int schoolYear) {
  // The list is opened before the destination, so an unreadable input ends the run before any
  // output is created.
  auto list = classlist::OpenList(options.input);
  if (auto* why = std::get_if<std::string>(&list)) return Fail(*why);
  classlist::OpenedList& opened = std::get<classlist::OpenedList>(list);

  auto destinationOpened = Destination::Open(options);
  if (auto* why = std::get_if<std::string>(&destinationOpened)) return Fail(*why);
  Destination& destination = std::get<Destination>(destinationOpened);

  classlist::ListOptions listOptions;
  listOptions.schoolYear = schoolYear;
  listOptions.dateColumn = options.dateColumn;
  listOptions.sheet = options.sheet;
  listOptions.headerRow = options.headerRow;
  // Only the last path component is passed on: "listeler/1-A.xlsx" gives "1-A.xlsx". Standard
  // input has no name and gives an empty string.
  listOptions.fileName =
      options.input == "-" ? std::string() : std::filesystem::path(options.input).filename().string();
  const auto outcome = classlist::ProcessList(*opened.reader, destination.writer(), rules, listOptions);
  // Returning here skips Commit, so a failed list does not replace the output file.
  if (const auto* failure = std::get_if<classlist::ListFailure>(&outcome)) {
    const std::string name = options.input == "-" ? "standart girdi" : options.input;
    return Fail(name + ": " + failure->message + OptionHint(failure->say));
  }
  // Commit comes before Report, so status 1 for some unusable birth dates still means that the
  // output was written.
  if (auto why = destination.Commit()) return Fail(*why);
  return Report(std::get<classlist::ListSummary>(outcome));
}

}  // namespace

int main(int argc, char* argv[]) {
  // This has to come before any stream input or output. Afterwards C stdio and the C++ streams are
  // buffered separately, and mixing them on one channel could reorder output.
  std::ios::sync_with_stdio(false);
  // A run this short gives its memory back when it ends. Handing freed memory back as it
  // goes only makes the next allocation fault the same pages in again: the workbook
  // writer's compression buffers, part after part, cost a fifth of a short list's time.
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // The subcommand is recognised only as the first argument, so a list file named "kura" must be
  // given as "./kura". RunKura receives the arguments after that word.
  if (argc > 1 && std::string_view(argv[1]) == "kura") {
    return app::RunKura(std::vector<std::string>(argv + 2, argv + argc), YAS_VERSION);
  }
  const auto parsed = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& options = std::get<Options>(parsed);

  auto chosen = ChooseRules(options);
  if (auto* why = std::get_if<std::string>(&chosen)) return Fail(*why);
  const enrolment::RuleSet& rules = std::get<enrolment::RuleSet>(chosen);
  // The argument of value_or is evaluated even when --year was given; its result is then ignored.
  const int schoolYear = options.year.value_or(enrolment::CurrentSchoolYear(rules, Today()));
  if (options.ranges) return WriteRanges(options, rules, schoolYear);
  return WriteList(options, rules, schoolYear);
}
