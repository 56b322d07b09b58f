// SPDX-License-Identifier: GPL-3.0-or-later
#include "listwindow/kura_plan_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "listwindow/window_parts.h"

namespace yas::listwindow {

namespace {

// Shows a draw plan in editable widgets and reads it back as a kura::Plan. ShowPlan fills the
// school name, the two tables and the column boxes; ReadPlan takes them in the other direction,
// stops at the first fault and returns its text in place of a plan. SetHeader keeps the open
// list's column names in header_, which the tier column's editor and both column boxes offer, and
// which Found puts to the engine. A "chosen" property on each column box separates a choice made
// by the user or a plan from one the engine made, and so decides what survives a change of list.
enum GroupColumn { kName, kFrom, kTo, kDeferredTo, kPlaces, kSections, kGroupColumns };
// Both enums follow the order of the headings given to NewTable, and their last name is the number
// of columns, which the Add methods loop to. A column moved in one place must move in the other.
enum TierColumn { kTierName, kTierColumn, kTierValues, kTierColumns };

QString Quoted(const QString& text) { return QStringLiteral("“%1”").arg(text); }

// A cell that was never filled has no item and reads as empty, so callers need not tell the two
// apart.
QString Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item == nullptr ? QString() : item->text().trimmed();
}

// The table owns the new item and deletes the one it replaces, so no pointer to a cell's item
// should be kept across this call.
void SetCell(QTableWidget* table, int row, int column, const QString& text, bool number = false) {
  auto* item = new QTableWidgetItem(text);
  if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  table->setItem(row, column, item);
}

QTableWidget* NewTable(QWidget* parent, const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->horizontalHeader()->setStretchLastSection(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing or F2 starts an edit, as in a spreadsheet; Tab leaves the table.
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  table->setTabKeyNavigation(false);
  return table;
}

// "A:20, B:20" (a semicolon or a space after the colon will do too).
std::optional<std::vector<kura::Section>> ParseSections(const QString& text) {
  // An empty list is a valid answer, for a group with no sections; nullopt means the text could
  // not be read.
  std::vector<kura::Section> sections;
  // Empty parts are skipped, so a trailing comma does no harm: "A:20, B:15," gives two sections.
  for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
    const QStringList pair = part.split(u':');
    bool ok = false;
    // ok stays false unless there is exactly one colon, so "A" and "A:20:5" are both refused along
    // with "A:yirmi".
    const int places = pair.size() == 2 ? pair[1].trimmed().toInt(&ok) : 0;
    if (!ok || pair[0].trimmed().isEmpty() || places < 1) return std::nullopt;
    sections.push_back({pair[0].trimmed().toStdString(), places});
  }
  return sections;
}

// Writes the form that ParseSections reads, for example "A:20, B:15".
QString SectionsText(const std::vector<kura::Section>& sections) {
  QStringList parts;
  for (const kura::Section& s : sections)
    parts << QStringLiteral("%1:%2").arg(QString::fromStdString(s.name)).arg(s.places);
  return parts.join(QStringLiteral(", "));
}

// The tier's column, chosen from the list's header; a name typed before a list was open
// or one the list lacks is kept as it is.
class ColumnDelegate final : public QStyledItemDelegate {
 public:
  // Keeps a pointer, not a copy, so an editor opened after SetHeader offers the new list's
  // columns. The vector must outlive the delegate and stay the same object.
  ColumnDelegate(const std::vector<std::string>* header, QObject* parent)
      : QStyledItemDelegate(parent), header_(header) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setAccessibleName(QStringLiteral("Öncelik sütunu"));
    for (const std::string& name : *header_) box->addItem(QString::fromStdString(name));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The cast relies on createEditor making a QComboBox. As the box is editable, setCurrentText
    // also shows a name that is not among its items.
    static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Stores the text, not the item's index, so a name typed by hand is kept like one picked from
    // the list.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed());
  }

 private:
  const std::vector<std::string>* header_;
};

// What the engine finds by itself in `header`: the no-draw and deferred columns and the
// registration-area tier. A plan with one group that takes every age asks it.
kura::ResolvedPlan Found(const std::vector<std::string>& header) {
  kura::Plan probe = kura::DefaultPlan("-", 2000, "-");
  // The group runs from 0 to 1200 months, the same limits that ReadGroup accepts, with one place
  // and no sections.
  probe.groups = {{"-", 0, 1200, std::nullopt, 1, {}}};
  probe.deferredFirst = false;
  auto resolved = kura::ResolvePlan(probe, header);
  if (auto* plan = std::get_if<kura::ResolvedPlan>(&resolved)) return std::move(*plan);
  // A header the engine refuses gives an empty result: no columns and no tiers, which callers
  // treat as nothing found.
  return {};
}

}  // namespace

KuraPlanEditor::KuraPlanEditor(QWidget* parent) : QGroupBox(QStringLiteral("1. Plan"), parent) {
  auto* column = new QVBoxLayout(this);
  auto* schoolRow = new QHBoxLayout;
  school_ = Named(new QLineEdit(this), "kuraSchool", QStringLiteral("Okulun adı"));
  school_->setPlaceholderText(QStringLiteral("Okulun tam adı, tutanakta yazacağı gibi"));
  schoolRow->addWidget(new QLabel(QStringLiteral("Okulun adı:"), this));
  schoolRow->addWidget(school_, 1);
  column->addLayout(schoolRow);
  column->addWidget(BuildGroups());
  column->addWidget(BuildTiers());
  column->addWidget(BuildColumns());
  // Comes last because it fills widgets that the Build methods create. ShowPlan reads neither the
  // year nor the rules, so what is passed for them here has no effect.
  ShowPlan(kura::DefaultPlan({}, 0, {}));
}

QWidget* KuraPlanEditor::BuildGroups() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  groups_ =
      Named(NewTable(box, {QStringLiteral("Grup"), QStringLiteral("En az ay"), QStringLiteral("En çok ay"),
                           QStringLiteral("Ertelenen en çok ay"), QStringLiteral("Yer"), QStringLiteral("Şubeler")}),
            "kuraGroups", QStringLiteral("Gruplar ve yerler"));
  groups_->setAccessibleDescription(
      QStringLiteral("Her grubun yaş aralığı ay olarak, yer sayısı ve varsa şubeleri A:20, B:20 biçiminde"));
  groups_->setMinimumHeight(groups_->verticalHeader()->defaultSectionSize() * 5);
  addGroup_ = Named(new QPushButton(QStringLiteral("Grup Ekle"), box), "kuraAddGroup", QStringLiteral("Grup ekle"));
  removeGroup_ =
      Named(new QPushButton(QStringLiteral("Grubu Sil"), box), "kuraRemoveGroup", QStringLiteral("Seçili grubu sil"));
  QLabel* label = LabelFor(groups_, QStringLiteral("&Gruplar ve yerler (şubeler “A:20, B:20” biçiminde):"));
  grid->addWidget(label, 0, 0, 1, 2);
  // The table spans three rows and the buttons take the first two; the stretch on the third keeps
  // the buttons together at the top.
  grid->addWidget(groups_, 1, 0, 3, 1);
  grid->addWidget(addGroup_, 1, 1);
  grid->addWidget(removeGroup_, 2, 1);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(0, 1);
  connect(addGroup_, &QPushButton::clicked, this, &KuraPlanEditor::AddGroupRow);
  connect(removeGroup_, &QPushButton::clicked, this, [this] { RemoveRow(groups_); });
  return box;
}

QWidget* KuraPlanEditor::BuildTiers() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  ownTiers_ = Named(new QCheckBox(QStringLiteral("Öncelik sıralarını elle belirle"), box), "kuraOwnTiers",
                    QStringLiteral("Öncelik sıralarını elle belirle"));
  ownTiers_->setToolTip(
      QStringLiteral("Belirlenmezse listede kayıt alanı sütunu varsa, o sütunda “Evet” yazanlar önce yerleşir."));
  ownTiers_->setAccessibleDescription(ownTiers_->toolTip());
  tiers_ = Named(NewTable(box, {QStringLiteral("Öncelik"), QStringLiteral("Sütun"), QStringLiteral("Değerler")}),
                 "kuraTiers", QStringLiteral("Öncelik sıraları"));
  tiers_->setAccessibleDescription(
      QStringLiteral("Her sıranın adı, listedeki sütunu ve o sütunda öncelik veren değerler, virgülle; değer "
                     "yazılmazsa “Evet” yazanlar"));
  // A view does not own its delegates, so tiers_ is made the parent to have it deleted with the
  // table.
  tiers_->setItemDelegateForColumn(kTierColumn, new ColumnDelegate(&header_, tiers_));
  tiers_->setMinimumHeight(tiers_->verticalHeader()->defaultSectionSize() * 4);
  addTier_ =
      Named(new QPushButton(QStringLiteral("Sıra Ekle"), box), "kuraAddTier", QStringLiteral("Öncelik sırası ekle"));
  removeTier_ = Named(new QPushButton(QStringLiteral("Sırayı Sil"), box), "kuraRemoveTier",
                      QStringLiteral("Seçili öncelik sırasını sil"));
  grid->addWidget(ownTiers_, 0, 0, 1, 2);
  grid->addWidget(LabelFor(tiers_, QStringLiteral("&Öncelik sıraları (önce gelen önce yerleşir):")), 1, 0, 1, 2);
  grid->addWidget(tiers_, 2, 0, 3, 1);
  grid->addWidget(addTier_, 2, 1);
  grid->addWidget(removeTier_, 3, 1);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(0, 1);
  connect(addTier_, &QPushButton::clicked, this, &KuraPlanEditor::AddTierRow);
  connect(removeTier_, &QPushButton::clicked, this, [this] { RemoveRow(tiers_); });
  connect(ownTiers_, &QCheckBox::toggled, this, [this](bool own) {
    for (QWidget* w : std::initializer_list<QWidget*>{tiers_, addTier_, removeTier_}) w->setEnabled(own);
  });
  return box;
}

QWidget* KuraPlanEditor::BuildColumns() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  noDraw_ = Named(new QComboBox(box), "kuraNoDrawColumn", QStringLiteral("Kurasız yerleşenlerin sütunu"));
  deferred_ = Named(new QComboBox(box), "kuraDeferredColumn", QStringLiteral("İlkokul kaydı ertelenenlerin sütunu"));
  deferredFirst_ = Named(new QCheckBox(QStringLiteral("İlkokul kaydı ertelenenler gruplarında önce yerleşir"), box),
                         "kuraDeferredFirst", QStringLiteral("İlkokul kaydı ertelenenler gruplarında önce yerleşir"));
  grid->addWidget(LabelFor(noDraw_, QStringLiteral("Kurası&z yerleşenlerin sütunu:")), 0, 0);
  grid->addWidget(noDraw_, 0, 1);
  grid->addWidget(LabelFor(deferred_, QStringLiteral("İlkokul kaydı ertelenenlerin s&ütunu:")), 1, 0);
  grid->addWidget(deferred_, 1, 1);
  grid->addWidget(deferredFirst_, 2, 0, 1, 2);
  grid->setColumnStretch(2, 1);
  for (QComboBox* choice : {noDraw_, deferred_}) {
    choice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A column the user chose stays chosen when another list opens.
    connect(choice, &QComboBox::activated, choice, [choice] { choice->setProperty("chosen", true); });
    // The activated signal above comes only from the user's own choice, so filling a box from code
    // never marks it as chosen. This one also follows changes made in code, except in
    // RefreshColumnChoice, which blocks it.
    connect(choice, &QComboBox::currentIndexChanged, choice,
            [choice] { choice->setAccessibleDescription(choice->currentText()); });
  }
  return box;
}

// A control added to the editor needs a place in this list, in the order it is to be reached.
std::vector<QWidget*> KuraPlanEditor::FocusOrder() const {
  return {school_, groups_, addGroup_, removeGroup_, ownTiers_, tiers_, addTier_, removeTier_,
          noDraw_, deferred_, deferredFirst_};
}

void KuraPlanEditor::SetHeader(const std::vector<std::string>& header) {
  // Set before the loop, because RefreshColumnChoice and Found both work from header_ and not from
  // the argument.
  header_ = header;
  for (QComboBox* box : {noDraw_, deferred_}) {
    std::optional<std::string> chosen;
    // “(yok)” carries no data, so choosing it passes no name on, and a column the engine finds in
    // the new list is then selected. A named choice is passed on even if the new list lacks it.
    if (box->property("chosen").toBool() && box->currentData().isValid())
      chosen = box->currentData().toString().toStdString();
    RefreshColumnChoice(box, chosen);
  }
  const kura::ResolvedPlan found = Found(header_);
  QString area;
  for (const kura::ResolvedTier& tier : found.tiers) {
    // The tier holds an index into the header it was resolved against, and a tier can have no
    // column. If several have one, the last is named in the tooltip.
    if (tier.column) area = QString::fromStdString(found.header[*tier.column]);
  }
  ownTiers_->setToolTip(
      area.isEmpty()
          ? QStringLiteral("Belirlenmezse listede kayıt alanı sütunu olmadığından herkes aynı sırada yer alır.")
          : QStringLiteral("Belirlenmezse listedeki %1 sütununda “Evet” yazanlar önce yerleşir.").arg(Quoted(area)));
  ownTiers_->setAccessibleDescription(ownTiers_->toolTip());
}

void KuraPlanEditor::RefreshColumnChoice(QComboBox* box, std::optional<std::string> chosen) {
  // Clearing and refilling would emit currentIndexChanged for passing states; signals are held
  // back and the description is set once at the end.
  const QSignalBlocker blocker(box);
  box->clear();
  // "(yok)" only where the engine finds no such column itself: where it finds one, it
  // takes it whatever the box says, so that one is shown chosen.
  const kura::ResolvedPlan found = Found(header_);
  const std::optional<std::size_t> column = box == noDraw_ ? found.noDrawColumn : found.deferredColumn;
  if (!column) box->addItem(QStringLiteral("(yok)"));
  // The caller's choice comes before the engine's. With the header "Ad", "Erteleme" and the engine
  // finding index 1, the box shows "Erteleme" unless another name was passed in. With neither, the
  // first item, “(yok)”, stays current.
  if (!chosen && column) chosen = header_[*column];
  // The name is stored as data as well as text, because ReadPlan and SetHeader read the data and
  // never the label.
  for (const std::string& name : header_) box->addItem(QString::fromStdString(name), QString::fromStdString(name));
  if (chosen) {
    const QString name = QString::fromStdString(*chosen);
    // A name missing from the list gets an item of its own: "Eski" is shown as "Eski (listede
    // yok)" but its data is still "Eski", so saving the plan does not lose or alter it.
    int at = box->findData(name);
    if (at < 0) {
      box->addItem(QStringLiteral("%1 (listede yok)").arg(name), name);
      at = box->count() - 1;
    }
    box->setCurrentIndex(at);
  }
  box->setAccessibleDescription(box->currentText());
}

void KuraPlanEditor::ShowPlan(const kura::Plan& plan) {
  school_->setText(QString::fromStdString(plan.school));
  ShowGroups(plan.groups);
  ShowTiers(plan.tiers);
  for (auto [box, column] : {std::pair{noDraw_, &plan.noDrawColumn}, std::pair{deferred_, &plan.deferredColumn}}) {
    // A column named in the plan counts as chosen and survives the next SetHeader. A plan that
    // names none clears the mark, which leaves the next list's column to the engine.
    box->setProperty("chosen", column->has_value());
    RefreshColumnChoice(box, *column);
  }
  deferredFirst_->setChecked(plan.deferredFirst);
}

void KuraPlanEditor::ShowGroups(const std::vector<kura::Group>& groups) {
  groups_->setRowCount(0);
  for (const kura::Group& g : groups) {
    const int row = groups_->rowCount();
    groups_->insertRow(row);
    SetCell(groups_, row, kName, QString::fromStdString(g.name));
    SetCell(groups_, row, kFrom, QString::number(g.fromMonths), true);
    SetCell(groups_, row, kTo, QString::number(g.toMonths), true);
    // Left blank where the group has no separate limit; ReadGroup turns the blank back into no
    // value.
    SetCell(groups_, row, kDeferredTo, g.deferredToMonths ? QString::number(*g.deferredToMonths) : QString(), true);
    // The number is written even if it was first summed from the sections: a blank with "A:20,
    // B:20" is saved as 40 and comes back as 40. From then on it is a written number, and editing
    // the sections no longer changes it.
    SetCell(groups_, row, kPlaces, QString::number(g.places), true);
    SetCell(groups_, row, kSections, SectionsText(g.sections));
  }
  groups_->resizeColumnsToContents();
}

// No value and an empty list differ: without a value the box is cleared and the engine decides the
// tiers, while an empty list ticks it and shows a table with no rows.
void KuraPlanEditor::ShowTiers(const std::optional<std::vector<kura::Tier>>& tiers) {
  tiers_->setRowCount(0);
  for (const kura::Tier& t : tiers.value_or(std::vector<kura::Tier>{})) {
    const int row = tiers_->rowCount();
    tiers_->insertRow(row);
    QStringList values;
    for (const std::string& v : t.values) values << QString::fromStdString(v);
    SetCell(tiers_, row, kTierName, QString::fromStdString(t.name));
    SetCell(tiers_, row, kTierColumn, QString::fromStdString(t.column));
    SetCell(tiers_, row, kTierValues, values.join(QStringLiteral(", ")));
  }
  ownTiers_->setChecked(tiers.has_value());
  // The box emits toggled only when its state changes, so showing a second plan of the same kind
  // would not run that handler; the enabling is therefore repeated here.
  for (QWidget* w : std::initializer_list<QWidget*>{tiers_, addTier_, removeTier_}) w->setEnabled(tiers.has_value());
}

void KuraPlanEditor::AddGroupRow() {
  const int row = groups_->rowCount();
  groups_->insertRow(row);
  // Items are made at once so that the month and place cells are already right-aligned when the
  // user types into them.
  for (int c = 0; c < kGroupColumns; ++c) SetCell(groups_, row, c, QString(), c != kName && c != kSections);
  groups_->setCurrentCell(row, kName);
  groups_->setFocus();
}

void KuraPlanEditor::AddTierRow() {
  const int row = tiers_->rowCount();
  tiers_->insertRow(row);
  for (int c = 0; c < kTierColumns; ++c) SetCell(tiers_, row, c, QString());
  tiers_->setCurrentCell(row, kTierName);
  tiers_->setFocus();
}

void KuraPlanEditor::RemoveRow(QTableWidget* table) {
  const int row = table->currentRow();
  // currentRow is -1 when no row is current, as in an empty table.
  if (row < 0) return;
  table->removeRow(row);
  // The selection stays at the same position, or moves to the new last row: removing row index 2
  // of three gives min(2, 1) = 1. Repeated clicks thus remove one row after another.
  if (table->rowCount() > 0) table->setCurrentCell(std::min(row, table->rowCount() - 1), 0);
  table->setFocus();
}

std::variant<kura::Group, QString> KuraPlanEditor::ReadGroup(int row) const {
  kura::Group group;
  const QString name = Cell(groups_, row, kName);
  if (name.isEmpty()) return QStringLiteral("Gruplar tablosunun %1. satırındaki grubun adı boş.").arg(row + 1);
  group.name = name.toStdString();
  // Returns a fault's text, or nullopt when there is none. An empty cell is not a fault here: it
  // leaves the value unset, and the checks after the loop decide which values are required. It
  // serves the places column too, so a written number of places also has to lie between 0 and
  // 1200.
  const auto month = [&](int column, std::optional<int>& value) -> std::optional<QString> {
    const QString text = Cell(groups_, row, column);
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > 1200) {
      return QStringLiteral("%1 grubunun %2 değeri 0 ile 1200 arasında bir tam sayı olmalı: %3.")
          .arg(Quoted(name), Quoted(groups_->horizontalHeaderItem(column)->text()), Quoted(text));
    }
    value = n;
    return std::nullopt;
  };
  std::optional<int> from, to, deferredTo, places;
  // Read in the order of the table's columns, so the fault reported is the leftmost one in the
  // row.
  for (auto [column, value] : {std::pair{kFrom, &from}, std::pair{kTo, &to}, std::pair{kDeferredTo, &deferredTo},
                               std::pair{kPlaces, &places}}) {
    if (auto fault = month(column, *value)) return *fault;
  }
  if (!from || !to) return QStringLiteral("%1 grubunun en az ve en çok ayı yazılmamış.").arg(Quoted(name));
  // Equal limits pass, for a group that takes a single month of age.
  if (*to < *from) return QStringLiteral("%1 grubunun en çok ayı en az ayından küçük.").arg(Quoted(name));
  // Must be strictly greater: with a group limit of 68, a deferred limit of 68 is refused and 69
  // is accepted.
  if (deferredTo && *deferredTo <= *to) {
    return QStringLiteral("%1 grubunda ertelenenlerin en çok ayı, grubun en çok ayından büyük olmalı.")
        .arg(Quoted(name));
  }
  const QString sections = Cell(groups_, row, kSections);
  const auto parsed = ParseSections(sections);
  if (!parsed) {
    return QStringLiteral("%1 grubunun şubeleri okunamadı: %2. Şubeleri “A:20, B:20” biçiminde yazın.")
        .arg(Quoted(name), Quoted(sections));
  }
  group.fromMonths = *from;
  group.toMonths = *to;
  group.deferredToMonths = deferredTo;
  group.sections = *parsed;
  // The sections' places are the group's where none are written for it.
  group.places = places.value_or(0);
  if (group.places == 0) {
    for (const kura::Section& s : group.sections) group.places += s.places;
  }
  // Reached with 0 only when there are no sections either, since ParseSections accepts none with
  // fewer than one place.
  if (group.places < 1) {
    return QStringLiteral(
               "%1 grubuna yer sayısı yazılmamış. Her gruba en az bir yer verin; yer verilmeyecek "
               "grubu “Grubu Sil” ile çıkarın.")
        .arg(Quoted(name));
  }
  return group;
}

std::variant<kura::Plan, QString> KuraPlanEditor::ReadPlan(int schoolYear, const std::string& rules) const {
  const QString school = school_->text().trimmed();
  if (school.isEmpty()) return QStringLiteral("Okulun adı boş. Planın başına okulun adını yazın.");
  // Starts from the default plan so that anything the editor has no field for keeps its default
  // value; only the default groups are dropped, as the table supplies them.
  kura::Plan plan = kura::DefaultPlan(school.toStdString(), schoolYear, rules);
  plan.groups.clear();
  for (int row = 0; row < groups_->rowCount(); ++row) {
    auto group = ReadGroup(row);
    if (auto* fault = std::get_if<QString>(&group)) return *fault;
    plan.groups.push_back(std::get<kura::Group>(std::move(group)));
  }
  if (plan.groups.empty()) return QStringLiteral("Planda hiç grup yok. “Grup Ekle” ile en az bir grup ekleyin.");
  if (ownTiers_->isChecked()) {
    // Creates an empty list even if the table has no rows. With the box unticked, tiers stay as
    // DefaultPlan set them and the rows in the disabled table are ignored.
    plan.tiers.emplace();
    for (int row = 0; row < tiers_->rowCount(); ++row) {
      kura::Tier tier{Cell(tiers_, row, kTierName).toStdString(), Cell(tiers_, row, kTierColumn).toStdString(), {}};
      if (tier.name.empty()) return QStringLiteral("Öncelik sıralarının %1. satırının adı boş.").arg(row + 1);
      if (tier.column.empty()) {
        return QStringLiteral("%1 önceliği için listeden bir sütun seçin.")
            .arg(Quoted(QString::fromStdString(tier.name)));
      }
      // Blank entries are dropped: "Evet, , Var" gives two values. No values at all is accepted,
      // and then, as the table's description says, “Evet” counts.
      for (const QString& v : Cell(tiers_, row, kTierValues).split(u',', Qt::SkipEmptyParts)) {
        if (!v.trimmed().isEmpty()) tier.values.push_back(v.trimmed().toStdString());
      }
      plan.tiers->push_back(std::move(tier));
    }
  }
  // “(yok)” has no data and leaves the default in place. A column the engine selected is written
  // by name just like one the user picked, so it counts as chosen when the plan is opened again.
  if (noDraw_->currentData().isValid()) plan.noDrawColumn = noDraw_->currentData().toString().toStdString();
  if (deferred_->currentData().isValid()) plan.deferredColumn = deferred_->currentData().toString().toStdString();
  plan.deferredFirst = deferredFirst_->isChecked();
  // Checked as a plan file is, so that what is saved can be opened again.
  auto checked = kura::ParsePlan(kura::PlanJson(plan));
  if (auto* fault = std::get_if<std::string>(&checked)) return QString::fromStdString(*fault);
  // The plan read back from the JSON is returned, not the one built above, so the caller works
  // with exactly what the saved text says.
  return std::get<kura::Plan>(std::move(checked));
}

}  // namespace yas::listwindow
