// SPDX-License-Identifier: GPL-3.0-or-later
// Every day from 1 January 1601 to 31 December 9999 through the Hijri and Rumi
// conversions, beside the same sweep by ICU: its islamic-civil calendar, and its
// Gregorian calendar made purely Julian. Each sweep's results are checked day by day
// against the other's before anything is timed, and every timed sweep must give the
// checksum of the checked one.
#include <benchmark/benchmark.h>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "calendars/hijri.h"
#include "calendars/rumi.h"
#include "dates/date_value.h"

namespace {

using namespace std::chrono;

constexpr sys_days kFirst{yas::kFirstDate};
constexpr sys_days kLast{yas::kLastDate};
constexpr std::int64_t kDays = (kLast - kFirst).count() + 1;

void Require(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "benchmark result check failed: " << what << '\n';
    std::abort();
  }
}

// A day's Hijri and Rumi dates in one number: day (5 bits), month (4) and year (16) each.
std::uint64_t Pack(unsigned hd, unsigned hm, unsigned hy, unsigned rd, unsigned rm, unsigned ry) {
  return std::uint64_t{hd} | std::uint64_t{hm} << 5 | std::uint64_t{hy} << 9 |
         std::uint64_t{rd} << 25 | std::uint64_t{rm} << 30 | std::uint64_t{ry} << 34;
}

std::uint64_t Ours(sys_days day) {
  const yas::HijriDate h = yas::ToHijri(day);
  const yas::RumiDate r = yas::ToRumi(day);
  return Pack(h.day, h.month, h.year, r.day, r.month, r.year);
}

// ICU's calendars in UTC, each set to noon of the day and asked for its fields.
class Icu {
 public:
  Icu() {
    UErrorCode status = U_ZERO_ERROR;
    islamic_.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                 icu::Locale("@calendar=islamic-civil"), status));
    julian_ = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), status);
    julian_->setGregorianChange(U_DATE_MAX, status);  // Julian rules for every date
    Require(U_SUCCESS(status) && islamic_ && std::string(islamic_->getType()) == "islamic-civil",
            "ICU calendars");
  }

  std::uint64_t operator()(sys_days day) {
    const UDate noon = static_cast<UDate>(day.time_since_epoch().count()) * U_MILLIS_PER_DAY +
                       U_MILLIS_PER_DAY / 2;
    UErrorCode status = U_ZERO_ERROR;
    islamic_->setTime(noon, status);
    julian_->setTime(noon, status);
    // UCAL_EXTENDED_YEAR needs no era; UCAL_MONTH counts from 0.
    const int hy = islamic_->get(UCAL_EXTENDED_YEAR, status);
    const int hm = islamic_->get(UCAL_MONTH, status) + 1;
    const int hd = islamic_->get(UCAL_DATE, status);
    const int jy = julian_->get(UCAL_EXTENDED_YEAR, status);
    const int jm = julian_->get(UCAL_MONTH, status) + 1;
    const int jd = julian_->get(UCAL_DATE, status);
    if (U_FAILURE(status)) Require(false, u_errorName(status));
    // The Rumi year: the Julian year less 585 in January and February, else 584.
    const int ry = jy - (jm <= 2 ? 585 : 584);
    return Pack(static_cast<unsigned>(hd), static_cast<unsigned>(hm), static_cast<unsigned>(hy),
                static_cast<unsigned>(jd), static_cast<unsigned>(jm), static_cast<unsigned>(ry));
  }

 private:
  std::unique_ptr<icu::Calendar> islamic_;
  std::unique_ptr<icu::GregorianCalendar> julian_;
};

// Compares the two sweeps on every day, once, and gives the checksum both must give.
std::uint64_t CheckedSum() {
  static const std::uint64_t sum = [] {
    Icu icu;
    std::uint64_t total = 0;
    for (sys_days day = kFirst; day <= kLast; day += days{1}) {
      const std::uint64_t ours = Ours(day);
      Require(ours == icu(day), "ours and ICU differ on day " +
                                    std::to_string(day.time_since_epoch().count()));
      total += ours;
    }
    return total;
  }();
  return sum;
}

template <typename Convert>
std::uint64_t Sweep(Convert& convert) {
  std::uint64_t total = 0;
  for (sys_days day = kFirst; day <= kLast; day += days{1}) total += convert(day);
  return total;
}

void OurSweep(benchmark::State& state) {
  const std::uint64_t expected = CheckedSum();
  auto convert = Ours;
  for (auto _ : state) {
    const std::uint64_t sum = Sweep(convert);
    benchmark::DoNotOptimize(sum);
    Require(sum == expected, "checksum of our sweep");
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(OurSweep)->Unit(benchmark::kMillisecond);

void IcuSweep(benchmark::State& state) {
  const std::uint64_t expected = CheckedSum();
  Icu icu;
  for (auto _ : state) {
    const std::uint64_t sum = Sweep(icu);
    benchmark::DoNotOptimize(sum);
    Require(sum == expected, "checksum of ICU's sweep");
  }
  state.SetItemsProcessed(state.iterations() * kDays);
}
BENCHMARK(IcuSweep)->Unit(benchmark::kMillisecond);

}  // namespace
