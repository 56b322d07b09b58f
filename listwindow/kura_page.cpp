// SPDX-License-Identifier: GPL-3.0-or-later
// The Kura page's controls, the draw list and the draw.
#include "listwindow/kura_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "listwindow/kura_plan_editor.h"
#include "listwindow/kura_projector.h"
#include "listwindow/list_model.h"
#include "listwindow/window_parts.h"
#include "ui/announcer.h"

namespace yas::listwindow {

namespace {

// Shows a draw as steps on one scrolling page: plan, draw list, draw, outputs. MakePrepared turns
// the open list and the plan editor's content into one snapshot; Prepare keeps it in prepared_ and
// shows its fingerprint; DrawLots makes a second snapshot and draws into result_ only if it agrees
// with the first. The indexes inside result_ point into prepared_, so both places that replace
// prepared_ also reset result_. After such a change ShowDrawList, ShowResults and RefreshButtons
// have to run, since tables, labels and buttons don't follow the two by themselves.
QString Q(const std::string& text) { return QString::fromStdString(text); }

QTableWidget* NewResultTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Leaves Tab free to go on to the next control set in OrderTabs instead of walking through the
  // cells.
  table->setTabKeyNavigation(false);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  // Keeps room for about eight rows: at a default row height of 30 pixels the table asks for 240,
  // and the page scrolls rather than squeezing it.
  table->setMinimumHeight(table->verticalHeader()->defaultSectionSize() * 8);
  return table;
}

// Appends one row; `numbers` holds the column indexes to align right, so {0, 5} means the first
// and sixth cells. The table takes over each item. Sorting has to stay off while rows are filled,
// or a cell just set could move the row away from `row`.
void AddRow(QTableWidget* table, const QStringList& cells, const std::vector<int>& numbers) {
  const int row = table->rowCount();
  table->insertRow(row);
  for (int c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    if (std::find(numbers.begin(), numbers.end(), c) != numbers.end()) {
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    table->setItem(row, c, item);
  }
}

QGroupBox* StepBox(const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  box->setAccessibleName(title);
  return box;
}

}  // namespace

KuraPage::KuraPage(KuraSource source, Announcer* announcer, QWidget* parent)
    : QScrollArea(parent), source_(std::move(source)), announcer_(announcer) {
  setObjectName(QStringLiteral("kuraPage"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  auto* inside = new QWidget(this);
  auto* column = new QVBoxLayout(inside);
  plan_ = new KuraPlanEditor(inside);
  plan_->setObjectName(QStringLiteral("kuraPlan"));
  column->addWidget(plan_);
  auto* planButtons = new QHBoxLayout;
  openPlan_ = Named(new QPushButton(QStringLiteral("Planı Aç…"), inside), "kuraOpenPlan", QStringLiteral("Planı aç"));
  savePlan_ =
      Named(new QPushButton(QStringLiteral("Planı Kaydet…"), inside), "kuraSavePlan", QStringLiteral("Planı kaydet"));
  planButtons->addWidget(openPlan_);
  planButtons->addWidget(savePlan_);
  planButtons->addStretch(1);
  column->addLayout(planButtons);
  column->addWidget(BuildDrawListBox(inside));
  column->addWidget(BuildDrawBox(inside));
  column->addWidget(BuildOutputsBox(inside));
  column->addStretch(1);
  setWidget(inside);
  // The builders above have set the member pointers by now; OrderTabs and the connections below
  // would otherwise use pointers that aren't set.
  OrderTabs();

  connect(openPlan_, &QPushButton::clicked, this, &KuraPage::ChooseOpenPlan);
  connect(savePlan_, &QPushButton::clicked, this, &KuraPage::ChooseSavePlan);
  connect(prepare_, &QPushButton::clicked, this, &KuraPage::Prepare);
  connect(draw_, &QPushButton::clicked, this, &KuraPage::DrawLots);
  connect(saveDrawList_, &QPushButton::clicked, this, [this] { ChooseExport(Output::DrawList); });
  connect(preview_, &QPushButton::clicked, this, &KuraPage::ShowRecordPreview);
  connect(saveRecord_, &QPushButton::clicked, this, [this] { ChooseExport(Output::Record); });
  connect(saveResults_, &QPushButton::clicked, this, [this] { ChooseExport(Output::Results); });
  connect(savePublic_, &QPushButton::clicked, this, [this] { ChooseExport(Output::PublicList); });
  connect(saveJson_, &QPushButton::clicked, this, [this] { ChooseExport(Output::ResultJson); });
  connect(projector_, &QPushButton::clicked, this, &KuraPage::ShowProjector);
  // A control reached by Tab or its letter comes into sight.
  connect(qApp, &QApplication::focusChanged, this, [this, inside](QWidget*, QWidget* now) {
    // `now` is null when the application loses focus, and other windows report here too, so only
    // controls inside this page scroll it.
    if (now != nullptr && inside->isAncestorOf(now)) ensureWidgetVisible(now);
  });

  date_->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  RefreshButtons();
}

KuraPage::~KuraPage() = default;

QWidget* KuraPage::BuildDrawListBox(QWidget* parent) {
  QGroupBox* box = StepBox(QStringLiteral("2. Kura listesi"), parent);
  auto* grid = new QGridLayout(box);
  // The caption carries an & before its Alt letter, so the spoken name is given separately without
  // it; the other buttons with a letter do the same.
  prepare_ = Named(new QPushButton(QStringLiteral("Kura Li&stesini Hazırla"), box), "kuraPrepare",
                   QStringLiteral("Kura listesini hazırla"));
  prepare_->setAccessibleDescription(
      QStringLiteral("Listedeki çocuklara kura numarası verir ve listenin parmak izini hesaplar"));
  fingerprint_ = Named(new QLineEdit(box), "kuraFingerprint", QStringLiteral("Kura listesinin parmak izi, SHA-256"));
  // Read-only rather than disabled, so the fingerprint can still be reached, selected and copied.
  fingerprint_->setReadOnly(true);
  fingerprint_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  fingerprint_->setPlaceholderText(QStringLiteral("Kura listesi hazırlanınca burada görünür"));
  counts_ = new QLabel(QStringLiteral("Kura listesi henüz hazırlanmadı."), box);
  counts_->setObjectName(QStringLiteral("kuraCounts"));
  counts_->setWordWrap(true);
  counts_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  drawList_ = Named(NewResultTable(box, {QStringLiteral("Kura No"), QStringLiteral("Grup"), QStringLiteral("Öncelik"),
                                         QStringLiteral("Kurasız"), QStringLiteral("Ad Soyad"), QStringLiteral("Ay"),
                                         QStringLiteral("Katılamama nedeni")}),
                    "kuraDrawList", QStringLiteral("Kura listesi"));
  masked_ = Named(new QCheckBox(QStringLiteral("Adları gizle (okul kapısına asılacak liste için)"), box), "kuraMasked",
                  QStringLiteral("Kaydederken adları gizle"));
  saveDrawList_ = Named(new QPushButton(QStringLiteral("Kura Listesini Kaydet…"), box), "kuraSaveDrawList",
                        QStringLiteral("Kura listesini kaydet"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(prepare_);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Parmak izi (SHA-256):"), box), 1, 0);
  grid->addWidget(fingerprint_, 1, 1);
  grid->addWidget(counts_, 2, 0, 1, 2);
  grid->addWidget(drawList_, 3, 0, 1, 2);
  auto* save = new QHBoxLayout;
  save->addWidget(masked_);
  save->addWidget(saveDrawList_);
  save->addStretch(1);
  grid->addLayout(save, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* KuraPage::BuildDrawBox(QWidget* parent) {
  QGroupBox* box = StepBox(QStringLiteral("3. Kura çekimi"), parent);
  auto* grid = new QGridLayout(box);
  seed_ = Named(new QLineEdit(box), "kuraSeed", QStringLiteral("Kura tohumu"));
  seed_->setPlaceholderText(QStringLiteral("Salonda üretilen sayılar ya da harfler, söylendiği sırayla"));
  seed_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  SelectAfterFocus(seed_);
  seedHow_ = Named(new QLineEdit(box), "kuraSeedHow", QStringLiteral("Tohum nasıl üretildi"));
  seedHow_->setPlaceholderText(QStringLiteral("Örneğin: velilerin attığı iki zarın sonuçları, sırasıyla"));
  place_ = Named(new QLineEdit(box), "kuraPlace", QStringLiteral("Kuranın çekildiği yer"));
  place_->setPlaceholderText(QStringLiteral("Örneğin: okul konferans salonu"));
  date_ = Named(new QLineEdit(box), "kuraDate", QStringLiteral("Kuranın tarihi"));
  time_ = Named(new QLineEdit(box), "kuraTime", QStringLiteral("Kuranın saati"));
  time_->setPlaceholderText(QStringLiteral("Boş bırakılırsa çekildiği saat"));
  draw_ = Named(new QPushButton(QStringLiteral("Kurayı &Çek"), box), "kuraDraw", QStringLiteral("Kurayı çek"));
  outcome_ = new QLabel(box);
  outcome_->setObjectName(QStringLiteral("kuraOutcome"));
  outcome_->setWordWrap(true);
  outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The seven columns stand in the order ShowResults writes them; its {2, 4} aligns Sıra and Kura
  // No right, so a moved column needs a change in both places. The draw list's table is tied to
  // ShowDrawList in the same way.
  results_ = Named(NewResultTable(box, {QStringLiteral("Grup"), QStringLiteral("Sonuç"), QStringLiteral("Sıra"),
                                        QStringLiteral("Şube"), QStringLiteral("Kura No"), QStringLiteral("Ad Soyad"),
                                        QStringLiteral("Anahtar")}),
                   "kuraResults", QStringLiteral("Kura sonuçları"));
  grid->addWidget(LabelFor(seed_, QStringLiteral("Kura t&ohumu:")), 0, 0);
  grid->addWidget(seed_, 0, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Tohum nasıl üretildi:"), box), 1, 0);
  grid->addWidget(seedHow_, 1, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Yer:"), box), 2, 0);
  grid->addWidget(place_, 2, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Tarih:"), box), 3, 0);
  grid->addWidget(date_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Saat:"), box), 3, 2);
  grid->addWidget(time_, 3, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(draw_);
  buttons->addWidget(outcome_, 1);
  grid->addLayout(buttons, 4, 0, 1, 4);
  grid->addWidget(results_, 5, 0, 1, 4);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  return box;
}

QWidget* KuraPage::BuildOutputsBox(QWidget* parent) {
  QGroupBox* box = StepBox(QStringLiteral("4. Tutanak ve listeler"), parent);
  // Two rows of three, so that the page stays narrower than a small screen.
  auto* grid = new QGridLayout(box);
  preview_ = Named(new QPushButton(QStringLiteral("Tutanağı Ö&nizle…"), box), "kuraPreview",
                   QStringLiteral("Tutanağı önizle"));
  saveRecord_ = Named(new QPushButton(QStringLiteral("Tutanağı Kaydet…"), box), "kuraSaveRecord",
                      QStringLiteral("Tutanağı PDF olarak kaydet"));
  saveResults_ = Named(new QPushButton(QStringLiteral("Sonuçları Kaydet…"), box), "kuraSaveResults",
                       QStringLiteral("Sonuçları tablo olarak kaydet"));
  savePublic_ = Named(new QPushButton(QStringLiteral("İlan Listesini Kaydet…"), box), "kuraSavePublic",
                      QStringLiteral("Adları gizlenmiş ilan listesini kaydet"));
  saveJson_ = Named(new QPushButton(QStringLiteral("Sonuç Dosyasını Kaydet…"), box), "kuraSaveJson",
                    QStringLiteral("Denetim için sonuç dosyasını kaydet"));
  projector_ = Named(new QPushButton(QStringLiteral("&Projeksiyon"), box), "kuraProjector",
                     QStringLiteral("Sonuçları projeksiyonda tam ekran göster"));
  int at = 0;
  for (QPushButton* b : {preview_, saveRecord_, projector_, saveResults_, savePublic_, saveJson_}) {
    // Position from the running count: projector_ is third, so 2 gives row 0, column 2, and
    // saveResults_ with 3 starts row 1.
    grid->addWidget(b, at / 3, at % 3);
    ++at;
  }
  grid->setColumnStretch(3, 1);
  return box;
}

// Chains each pair of neighbours, the plan editor's controls first, then steps 2 to 4 as they
// stand on the page. A control added to a builder has to be added here at its place too, or Tab
// may reach it out of order.
void KuraPage::OrderTabs() {
  std::vector<QWidget*> order = plan_->FocusOrder();
  for (QWidget* w : std::initializer_list<QWidget*>{
           openPlan_, savePlan_, prepare_, fingerprint_, drawList_, masked_, saveDrawList_, seed_, seedHow_, place_,
           date_, time_, draw_, results_, preview_, saveRecord_, projector_, saveResults_, savePublic_, saveJson_}) {
    order.push_back(w);
  }
  for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// Another list may have been opened while the page was hidden, so the editor's columns are
// compared with the list's each time the page appears.
void KuraPage::showEvent(QShowEvent* event) {
  RefreshHeader();
  QScrollArea::showEvent(event);
}

void KuraPage::RefreshHeader() {
  const ListModel* list = source_.list();
  if (list == nullptr) return;
  const classlist::Layout& layout = list->layout();
  std::vector<std::string> header(layout.header.begin(),
                                  layout.header.begin() + static_cast<std::ptrdiff_t>(layout.width));
  // Skipped when nothing changed, so coming back to the page with the same list does not touch the
  // editor.
  if (header != plan_->header()) plan_->SetHeader(header);
}

void KuraPage::Warn(const QString& text) { QMessageBox::warning(this, kTitle, text); }

// Gives a snapshot or the sentence to show, and leaves prepared_ and result_ untouched: Prepare
// stores the snapshot, DrawLots first compares it. Each step needs the one before: the editor must
// know the list's columns before ReadPlan, and MakeDrawList works on the plan ResolvePlan has
// resolved.
std::variant<KuraPage::Prepared, QString> KuraPage::MakePrepared() {
  const ListModel* list = source_.list();
  if (list == nullptr) {
    return QStringLiteral("Önce başvuru listesini açın (Dosya › Aç…). Bir liste okunuyorsa bitmesini bekleyin.");
  }
  RefreshHeader();
  const enrolment::RuleSet& rules = source_.rules();
  auto plan = plan_->ReadPlan(source_.schoolYear(), rules.id);
  if (auto* fault = std::get_if<QString>(&plan)) return *fault;
  Prepared prepared{list->Applicants(), {}, {}, rules, list->source()};
  if (prepared.list.children.empty()) return QStringLiteral("Listede hiç çocuk yok; kura listesi hazırlanamaz.");
  auto resolved = kura::ResolvePlan(std::get<kura::Plan>(plan), prepared.list.header);
  if (auto* fault = std::get_if<std::string>(&resolved)) return Q(*fault);
  prepared.plan = std::get<kura::ResolvedPlan>(std::move(resolved));
  prepared.draw = kura::MakeDrawList(prepared.list, prepared.plan);
  return prepared;
}

bool KuraPage::Prepare() {
  auto made = MakePrepared();
  if (auto* fault = std::get_if<QString>(&made)) {
    Warn(*fault);
    return false;
  }
  prepared_ = std::get<Prepared>(std::move(made));
  // Cleared before ShowResults runs, which would otherwise look up the old placements in the new
  // list.
  result_.reset();
  ShowDrawList();
  ShowResults();
  RefreshButtons();
  // Comes after ShowDrawList, because the spoken text is the counts label it has just written.
  announcer_->Announce(QStringLiteral("Kura listesi hazırlandı. %1").arg(counts_->text()));
  return true;
}

void KuraPage::ShowDrawList() {
  drawList_->setRowCount(0);
  if (!prepared_) {
    fingerprint_->clear();
    counts_->setText(QStringLiteral("Kura listesi henüz hazırlanmadı."));
    return;
  }
  const kura::ResolvedPlan& plan = prepared_->plan;
  const kura::DrawList& draw = prepared_->draw;
  fingerprint_->setText(Q(draw.fingerprint));
  // setText leaves the cursor at the end; going back to 0 shows the beginning of the hash when the
  // field is too narrow.
  fingerprint_->setCursorPosition(0);
  // One counter per group of the plan, raised by each applicant's group index; excluded children
  // are given no group here and are counted separately below.
  std::vector<std::size_t> perGroup(plan.plan.groups.size(), 0);
  for (const kura::Applicant& a : draw.applicants) {
    ++perGroup[static_cast<std::size_t>(a.group)];
    AddRow(drawList_,
           {QString::number(a.number), Q(plan.plan.groups[static_cast<std::size_t>(a.group)].name),
            Q(plan.tiers[static_cast<std::size_t>(a.tier)].name), a.noDraw ? QStringLiteral("Evet") : QString(),
            Q(a.name), QString::number(a.months), QString()},
           {0, 5});
  }
  // Children who can't take part come after the others, with a dash for the number and the reason
  // in the last column, which is empty for the rest.
  for (const kura::Applicant& a : draw.excluded) {
    AddRow(drawList_, {QStringLiteral("—"), QString(), QString(), QString(), Q(a.name), QString(), Q(a.reason)}, {0});
  }
  drawList_->resizeColumnsToContents();
  QStringList parts;
  for (std::size_t g = 0; g < perGroup.size(); ++g) {
    parts << QStringLiteral("%1: %2").arg(Q(plan.plan.groups[g].name), Count(perGroup[g]));
  }
  // With 27 and 20 children in two groups and one excluded this reads “Kuraya katılan 47 çocuk (5
  // yaş: 27, 4 yaş: 20); katılamayan 1 çocuk.” Filling all three places in one arg call keeps a %3
  // in a group name from being taken for a place.
  counts_->setText(
      QStringLiteral("Kuraya katılan %1 çocuk (%2); katılamayan %3 çocuk.")
          .arg(Count(draw.applicants.size()), parts.join(QStringLiteral(", ")), Count(draw.excluded.size())));
}

// Order matters: a list must have been prepared, a fresh snapshot must agree with it, the user
// must agree to lose an earlier result, and only then is the seed used. Returns true only when a
// new result is in place.
bool KuraPage::DrawLots() {
  if (!prepared_) {
    Warn(
        QStringLiteral("Önce “Kura Listesini Hazırla” ile kura listesini hazırlayın. Listenin parmak izi, kura "
                       "tohumu üretilmeden önce duyurulmalıdır."));
    return false;
  }
  auto made = MakePrepared();
  if (auto* fault = std::get_if<QString>(&made)) {
    Warn(*fault);
    return false;
  }
  auto& fresh = std::get<Prepared>(made);
  // The draw is held on the list whose fingerprint was shown, never on another.
  if (fresh.draw.fingerprint != prepared_->draw.fingerprint || fresh.plan.digest != prepared_->plan.digest) {
    // The fresh list takes the old one's place so that its fingerprint is on screen, but this
    // press draws nothing; pressing again compares against the new one.
    prepared_ = std::move(fresh);
    result_.reset();
    ShowDrawList();
    ShowResults();
    RefreshButtons();
    Warn(
        QStringLiteral("Kura listesi hazırlandıktan sonra başvuru listesi ya da plan değişti. Kura listesi yeniden "
                       "hazırlandı ve kura çekilmedi: yeni parmak izini duyurduktan sonra kurayı yeniden çekin."));
    return false;
  }
  if (result_) {
    const auto answer = QMessageBox::question(
        this, kTitle,
        QStringLiteral("Kura zaten çekildi. Yeniden çekilirse şimdiki sonuç silinir. Yeniden çekilsin mi?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  // Draws from prepared_, the snapshot whose fingerprint has been on screen, with the seed handed
  // over as typed. If Draw answers with a fault, result_ is not touched and the seed field gets
  // the focus.
  auto drawn = kura::Draw(prepared_->plan, prepared_->draw, seed_->text().toStdString());
  if (auto* fault = std::get_if<std::string>(&drawn)) {
    Warn(Q(*fault));
    seed_->setFocus();
    return false;
  }
  result_ = std::get<kura::DrawResult>(std::move(drawn));
  // Written into the field rather than kept aside, so Act reads the same time that the user sees.
  if (time_->text().trimmed().isEmpty()) time_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
  ShowResults();
  RefreshButtons();
  announcer_->Announce(outcome_->text());
  return true;
}

void KuraPage::ShowResults() {
  results_->setRowCount(0);
  if (!result_) {
    outcome_->clear();
    return;
  }
  // Needs prepared_ to be set whenever result_ is; DrawLots sets result_ only after it has found a
  // prepared list.
  const kura::ResolvedPlan& plan = prepared_->plan;
  const kura::DrawList& draw = prepared_->draw;
  for (std::size_t g = 0; g < result_->groups.size(); ++g) {
    const kura::Group& group = plan.plan.groups[g];
    for (const auto* placements : {&result_->groups[g].placed, &result_->groups[g].reserve}) {
      for (const kura::Placement& p : *placements) {
        // p.applicant is a position in draw.applicants and not the draw number, which is shown
        // from a.number.
        const kura::Applicant& a = draw.applicants[p.applicant];
        // A negative section means none and gives an empty cell; with sections A and B, 1 gives
        // “B”.
        const QString section =
            p.section >= 0 ? Q(group.sections[static_cast<std::size_t>(p.section)].name) : QString();
        AddRow(results_,
               {Q(group.name), OutcomeName(p.outcome), QString::number(p.order), section, QString::number(a.number),
                Q(a.name), Q(p.key)},
               {2, 4});
      }
    }
  }
  results_->resizeColumnsToContents();
  outcome_->setText(OutcomeSummary());
}

// "Kura çekildi. 5 yaş: 20 asıl, 7 yedek; 4 yaş: 2 kurasız, 18 asıl, 0 yedek."
QString KuraPage::OutcomeSummary() const {
  QStringList groups;
  for (std::size_t g = 0; g < result_->groups.size(); ++g) {
    const kura::GroupResult& r = result_->groups[g];
    // Children placed without a draw are among `placed`, so they are taken off again: 24 placed
    // with 3 of them gives “3 kurasız, 21 asıl”. With none, that part is left out.
    const auto noDraw = static_cast<std::size_t>(std::count_if(
        r.placed.begin(), r.placed.end(), [](const kura::Placement& p) { return p.outcome == kura::Outcome::NoDraw; }));
    QString text = Q(prepared_->plan.plan.groups[g].name) + QStringLiteral(": ");
    if (noDraw > 0) text += QStringLiteral("%1 kurasız, ").arg(Count(noDraw));
    text += QStringLiteral("%1 asıl, %2 yedek").arg(Count(r.placed.size() - noDraw), Count(r.reserve.size()));
    groups << text;
  }
  return QStringLiteral("Kura çekildi. %1.").arg(groups.join(QStringLiteral("; ")));
}

// Reads the fields at the moment of the call, so a place or time corrected after the draw is what
// it returns. The values go in by position, so they must keep the order of DrawAct's members;
// YAS_VERSION has to be a string literal to join the text before it.
kura::DrawAct KuraPage::Act() const {
  const auto text = [](const QLineEdit* field) { return field->text().trimmed().toStdString(); };
  return {text(date_), text(time_), text(place_), text(seedHow_), "Kayıt Listesi " YAS_VERSION,
          kura::DefaultCommission()};
}

// To be called after every change of prepared_ or result_: saving the draw list needs only the
// first, while the record, the results and the projector need the second.
void KuraPage::RefreshButtons() {
  saveDrawList_->setEnabled(prepared_.has_value());
  masked_->setEnabled(prepared_.has_value());
  for (QPushButton* b : {preview_, saveRecord_, saveResults_, savePublic_, saveJson_, projector_}) {
    b->setEnabled(result_.has_value());
  }
}

}  // namespace yas::listwindow
