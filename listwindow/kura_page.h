// SPDX-License-Identifier: GPL-3.0-or-later
// The Kayıt Listesi window's "Kura" page: the pre-school draw held from the
// list shown. The plan, the draw list and its fingerprint to post, the seed produced in
// public, the draw, and what is printed and saved of it; the order on a projector.
#pragma once

#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "enrolment/rule_set.h"
#include "kura/draw.h"
#include "kura/outputs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;

namespace yas {
class Announcer;
}

namespace yas::listwindow {

class KuraPlanEditor;
class ListModel;

// What the page takes from its window.
struct KuraSource {
  // The whole list shown; none while a list is read or where none is open.
  std::function<const ListModel*()> list;
  std::function<const enrolment::RuleSet&()> rules;
  std::function<int()> schoolYear;
  // Chooses the rule set (by its id) and the school year a plan file names, where the
  // window offers them; false where it does not.
  std::function<bool(const std::string& rules, int schoolYear)> choose;
};

class KuraPage final : public QScrollArea {
 public:
  KuraPage(KuraSource source, Announcer* announcer, QWidget* parent);
  ~KuraPage() override;

  // The files the page writes, each from its own button.
  enum class Output { DrawList, Record, Results, PublicList, ResultJson };

  // "Kura Listesini Hazırla": the draw list of the list shown under the plan. A fault
  // (no list, a plan to correct, a column the list lacks) is said in a message box.
  bool Prepare();
  // "Kurayı Çek": the draw with the seed typed, from the draw list shown; where the list or
  // the plan changed since, the draw list is made again and the draw waits for it.
  bool DrawLots();
  bool OpenPlan(const QString& path);
  bool SavePlan(const QString& path);
  // Writes `what` to `path` (.pdf, .csv or .xlsx by its extension; .json for the result).
  bool Export(Output what, const QString& path);
  // Lays the record (tutanak) out on `device`.
  bool PaintRecord(QPagedPaintDevice& device);
  // The order on a projector, full screen; it closes with Esc. None before a draw.
  QWidget* ShowProjector();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The list and plan the draw is made from, as they stood when the draw list was made.
  struct Prepared {
    kura::ApplicantList list;
    kura::ResolvedPlan plan;
    kura::DrawList draw;
    enrolment::RuleSet rules;
    std::string input;  // the list's file, never written over
  };

  QWidget* BuildDrawListBox(QWidget* parent);
  QWidget* BuildDrawBox(QWidget* parent);
  QWidget* BuildOutputsBox(QWidget* parent);
  void OrderTabs();
  void RefreshHeader();
  std::variant<Prepared, QString> MakePrepared();
  void ShowDrawList();
  void ShowResults();
  QString OutcomeSummary() const;
  // The room the draw was held in, as the fields say it now: a typo in them can be put
  // right after the draw.
  kura::DrawAct Act() const;
  void RefreshButtons();
  void ChooseOpenPlan();
  void ChooseSavePlan();
  void ChooseExport(Output what);
  void ShowRecordPreview();
  QString Footer() const;
  QString SuggestedPath(const QString& suffix) const;
  bool WriteTable(const kura::Table& table, const QString& path);
  bool WriteDocument(const formats::Document& doc, const QString& path);
  bool WriteText(const std::string& text, const QString& path, const QString& what);
  void Warn(const QString& text);

  KuraSource source_;
  Announcer* announcer_;
  std::optional<Prepared> prepared_;
  std::optional<kura::DrawResult> result_;

  KuraPlanEditor* plan_;
  QPushButton* openPlan_;
  QPushButton* savePlan_;
  QPushButton* prepare_;
  QLineEdit* fingerprint_;
  QLabel* counts_;
  QTableWidget* drawList_;
  QCheckBox* masked_;
  QPushButton* saveDrawList_;
  QLineEdit* seed_;
  QLineEdit* seedHow_;
  QLineEdit* place_;
  QLineEdit* date_;
  QLineEdit* time_;
  QPushButton* draw_;
  QLabel* outcome_;
  QTableWidget* results_;
  QPushButton* preview_;
  QPushButton* saveRecord_;
  QPushButton* saveResults_;
  QPushButton* savePublic_;
  QPushButton* saveJson_;
  QPushButton* projector_;
};

}  // namespace yas::listwindow
