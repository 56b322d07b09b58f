// SPDX-License-Identifier: GPL-3.0-or-later
// The draw's plan as the Kura page edits it: the school's name, the age groups with their
// places and sections, the priority tiers, and the list's columns that place a child
// without a draw or mark a deferred one.
#pragma once

#include <QGroupBox>
#include <QString>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kura/plan.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace yas::listwindow {

class KuraPlanEditor final : public QGroupBox {
 public:
  explicit KuraPlanEditor(QWidget* parent);

  // The list's columns, offered for the tiers and the two columns; a column a plan names
  // that the list lacks stays chosen, so that the check can name it.
  void SetHeader(const std::vector<std::string>& header);
  const std::vector<std::string>& header() const { return header_; }

  // The plan the controls hold, for the school year and rule set given, checked as a plan
  // file is; or the Turkish sentence that says what to correct.
  std::variant<kura::Plan, QString> ReadPlan(int schoolYear, const std::string& rules) const;
  // Shows `plan` (a plan file opened, or the default one).
  void ShowPlan(const kura::Plan& plan);

  QLineEdit* school() const { return school_; }
  // The controls in the order Tab reaches them.
  std::vector<QWidget*> FocusOrder() const;

 private:
  QWidget* BuildGroups();
  QWidget* BuildTiers();
  QWidget* BuildColumns();
  std::variant<kura::Group, QString> ReadGroup(int row) const;
  void ShowGroups(const std::vector<kura::Group>& groups);
  void ShowTiers(const std::optional<std::vector<kura::Tier>>& tiers);
  void AddGroupRow();
  void RemoveRow(QTableWidget* table);
  void AddTierRow();
  void RefreshColumnChoice(QComboBox* box, std::optional<std::string> chosen);

  std::vector<std::string> header_;
  QLineEdit* school_;
  QTableWidget* groups_;
  QPushButton* addGroup_;
  QPushButton* removeGroup_;
  QCheckBox* ownTiers_;
  QTableWidget* tiers_;
  QPushButton* addTier_;
  QPushButton* removeTier_;
  QComboBox* noDraw_;
  QComboBox* deferred_;
  QCheckBox* deferredFirst_;
};

}  // namespace yas::listwindow
