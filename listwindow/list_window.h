// SPDX-License-Identifier: GPL-3.0-or-later
// "Kayıt Listesi": a class list opened from a file (or begun by hand), every child's
// months, status and explanation under the chosen school year and rule set, filters, the
// count of each status, the birth-date ranges, export and printing.
#pragma once

#include <QMainWindow>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "enrolment/rule_set.h"
#include "listwindow/list_loader.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMenu;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QTabWidget;
class QTimer;

namespace yas {
class Announcer;
}

namespace yas::listwindow {

class ListModel;
class SummaryLabel;

class ListWindow final : public QMainWindow {
 public:
  // `rules`: the installed rule sets (at least one); `today` chooses the one in force and
  // the school year shown first.
  ListWindow(std::vector<enrolment::RuleSet> rules, std::chrono::year_month_day today,
             QWidget* parent = nullptr);
  ~ListWindow() override;

  // Starts reading the list; the rows appear as they are read. A failure shows a message
  // box and leaves the list shown before.
  void OpenFile(const QString& path);
  // Writes the list shown to `path` (.csv, .xlsx or .pdf) as yasliste does; a failure
  // shows a message box. True when the file was written.
  bool ExportTo(const QString& path);
  // Lays the printed pages out on `device` (a printer, or a PDF writer).
  bool PaintPages(QPagedPaintDevice& device);

  bool loading() const { return loader_ != nullptr; }
  // Test seam: lists are opened with classlist::OpenList unless this says otherwise.
  void SetListOpener(ListOpener open) { opener_ = std::move(open); }
  // The list shown (being read or whole), or none.
  ListModel* model() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildActions();
  void BuildSortMenu(QMenu* list);
  QWidget* BuildCentral();
  QWidget* BuildChoices();
  QWidget* BuildListPage();
  QLayout* BuildFilters(QWidget* page);
  QWidget* BuildRangesPage();
  QWidget* BuildKuraPage();
  void BuildStatusBar();
  void OrderTabs();

  void ChooseOpen();
  void ChooseExport();
  void ShowPrintPreview();
  void NewList();
  void AddChild();
  void CancelLoad();
  void ApplyChoices();
  void ApplyFilter();
  // A choice or filter the user changed: applied, then the new counts are said, after the
  // combo box's new item (`changed`: none for the search and the check box).
  void ChoiceChanged(const QComboBox* changed);
  void FilterChanged(const QComboBox* changed);
  void AnnounceSummary(const QComboBox* changed);
  // Each combo box's current item as its accessible description, which Orca speaks on
  // focus and where-am-I (Qt 6.4 gives it no value it reads).
  void DescribeChoices();
  // The list takes the focus from the search field once it shows.
  void FocusList();
  void RefreshSortMenu();
  void SortBy(int column, Qt::SortOrder order);
  void Show(ListModel* model);
  void Finish(bool whole);
  void Failed(const QString& message, bool askWhere, const QStringList& sheets);
  // Reads the list at `path`, from where the user has said it is.
  void Load(const QString& path, const classlist::ListOptions& where);
  // Asks which sheet, header row and birth-date column hold the list; none if cancelled.
  std::optional<classlist::ListOptions> AskWhere(const QStringList& sheets);
  void RefreshSectionFilter();
  void RefreshSummary();
  void RefreshRanges();
  void RefreshStatusFilter();
  void RefreshActions();
  bool ConfirmDiscard();
  const enrolment::RuleSet& ChosenRules() const;
  int ChosenYear() const;
  void Warn(const QString& text);

  std::vector<enrolment::RuleSet> rules_;
  Announcer* announcer_;

  std::unique_ptr<ListModel> current_;  // the whole list last read or begun
  std::unique_ptr<ListModel> pending_;  // the list being read, shown as it arrives
  std::unique_ptr<ListLoader> loader_;
  ListOpener opener_ = classlist::OpenList;
  QString pendingPath_;
  bool exported_ = true;  // no child added since the last export

  QComboBox* year_;
  QComboBox* ruleSet_;
  QTabWidget* tabs_;
  QLineEdit* search_;
  QComboBox* statusFilter_;
  QLabel* sectionLabel_;
  QComboBox* sectionFilter_;
  QLabel* source_;  // the sheet and the birth-date column read
  QCheckBox* errorsOnly_;
  QStackedWidget* stack_;
  QLabel* empty_;
  QTableView* table_;
  QWidget* loadBar_;
  QLabel* loadText_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QAction* cancelKey_;  // Esc, from whichever control has the focus, while a list loads
  QString titleBeforeLoad_;
  QTimer* showLoadBar_;
  QLabel* rangesTitle_;
  QTableWidget* ranges_;
  SummaryLabel* summary_;
  QTimer* searchPause_;  // the counts are said once typing stops

  QAction* open_;
  QAction* export_;
  QAction* print_;
  QAction* addChild_;
  QAction* newList_;
  QMenu* sortMenu_;
};

}  // namespace yas::listwindow
