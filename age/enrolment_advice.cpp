// SPDX-License-Identifier: GPL-3.0-or-later
#include "age/enrolment_advice.h"

#include <array>
#include <string_view>

namespace yas {
namespace {

// Builds the advice by finding the highest band whose lower bound the age in months reaches, then
// joining the number, the band's head and its lines.
constexpr std::string_view kHead = "  Aylıksınız..ve du duruma göre : ";
constexpr std::string_view kKindergarten =
    "Anaokulu ve uygulama sınıflarına KAYIT yaptırabilirsiniz";
constexpr std::string_view kPostpone = "veya kayıtlarını bir yıl erteleyebilirler.";

struct Band {
  // With no upper bound stored, a band ends only where the next begins, so the table must stay in
  // rising order.
  std::uint16_t first;  // the band holds totalMonths >= first, up to the next band
  std::string_view head;
  std::array<std::string_view, 3> lines;  // empty entries are left out
};

// Bands in rising order; below the first there is no advice.
constexpr std::array<Band, 6> kBands{{
    {36, kHead, {kKindergarten}},
    {48, kHead, {"Ana sınıflarına, ", kKindergarten}},
    {60, kHead,
     {"Velisinin yazılı isteği bulunanlar da ilkokul BİRİNCİ SINIFA kaydedilir.",
      "Velisinin yazılı isteği YOKSA Anaokulu ve Ana sınıflarına", "KAYIT yaptırabilir"}},
    {66, kHead,
     {"İlkokulların birinci sınıfına kayıt edilebilir.Ayrıca,",
      "velinin vereceği dilekçe ile okul öncesi eğitime yönlendirebilir", kPostpone}},
    {69, kHead,
     {"İlkokulların KESİN kayıt yaşındasınız.Fakat, ilkokula başlamaya hazır olmadığını",
      "sağlık raporu ile belgeleyenler okul öncesi eğitime yönlendirebilir", kPostpone}},
    {72, "  Aylıksınız..", {"Okul veya öğrenme çağındasınız!"}},
}};

}  // namespace

std::optional<std::string> EnrolmentAdvice(std::uint16_t totalMonths) {
  // The last band reached wins: 67 passes 36, 48, 60 and 66 but not 69, so the 66 band stays. At
  // 35 none is reached and the pointer stays null.
  const Band* band = nullptr;
  for (const Band& b : kBands) {
    if (totalMonths >= b.first) band = &b;
  }
  if (band == nullptr) return std::nullopt;

  std::string text = std::to_string(totalMonths);
  text += band->head;
  for (const std::string_view line : band->lines) {
    // A band listing fewer than three lines has its remaining entries empty, so the first empty
    // one ends the text.
    if (line.empty()) break;
    text += '\r';
    text += line;
  }
  return text;
}

}  // namespace yas
