// SPDX-License-Identifier: GPL-3.0-or-later
// What a draw prints and saves: the draw list to post before the draw, the record
// (tutanak) to sign after it, the public lists with names masked, and the same as tables
// for .csv and .xlsx. Plain data (formats::Document, rows); no Qt.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "enrolment/rule_set.h"
#include "formats/document.h"
#include "formats/report.h"
#include "kura/draw.h"

namespace yas::kura {

// The room the draw is held in, as the commission gives it.
struct DrawAct {
  std::string date;      // "15.06.2027"
  std::string time;      // "10:30"
  std::string place;     // "Okul konferans salonu"
  std::string seedHow;   // "Velilerin attığı iki zar, sırasıyla"
  std::string program;   // the program that drew, with its version: "yasliste 1.0.0.1"
  std::vector<std::string> commission;  // the titles the signature lines are for
};

// The commission's signature lines where DrawAct names none.
std::vector<std::string> DefaultCommission();

// `masked`: names as MaskName gives them, no T.C. numbers; for the school door.
formats::Document DrawListDocument(const ApplicantList& list, const ResolvedPlan& plan,
                                   const DrawList& draw, const enrolment::RuleSet& rules,
                                   bool masked, const std::string& footer);
formats::Document RecordDocument(const ApplicantList& list, const ResolvedPlan& plan,
                                 const DrawList& draw, const DrawResult& result,
                                 const enrolment::RuleSet& rules, const DrawAct& act,
                                 const std::string& footer);
formats::Document PublicResultDocument(const ResolvedPlan& plan, const DrawList& draw,
                                       const DrawResult& result, const std::string& footer);

// A table for a ListWriter: Begin(info), Add each row with its status, Finish(counts).
struct Table {
  formats::ReportInfo info;
  std::vector<formats::Row> rows;
  std::vector<std::size_t> statuses;
  std::vector<std::size_t> counts;

  void Add(formats::Row row, std::size_t status) {
    rows.push_back(std::move(row));
    statuses.push_back(status);
    ++counts[status];
  }
};

// Kura No, Grup, Öncelik, Kurasız, the list's columns (or the masked name), Ay; those who
// cannot take part last, with the reason.
Table DrawListTable(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw,
                    bool masked);
// Grup, Sonuç (Asıl, Kurasız, Yedek), Sıra, Şube, Kura No, Öncelik, Anahtar, the list's
// columns (or the masked name), Ay; those who could not take part last.
Table ResultTable(const ApplicantList& list, const ResolvedPlan& plan, const DrawList& draw,
                  const DrawResult& result, bool masked);

std::optional<formats::FormatError> WriteTable(const Table& table, formats::ListWriter& writer);

}  // namespace yas::kura
