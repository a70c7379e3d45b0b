/*
 * Computes capital plus interest for an amount between two dates at a yearly rate, simple or
 * compounded, both results rounded with the document totals format.
 */
#include "admin/interest.h"

#include <cmath>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/system_settings.h"

namespace admin {

InterestResult ComputeInterest(double amount, double ratePercent, int d1, int m1, int y1, int d2, int m2, int y2,
                               bool capitalised) {
    InterestResult r;
    const double rate = ratePercent / 100;
    r.days = core::CountDaysBetween(d1, m1, y1, d2, m2, y2);
    // The same day of the year: whole years, however many leap days lie between.
    r.years = d1 == d2 && m1 == m2 ? static_cast<double>(y2 - y1) : r.days / 365.0;
    // Compounding applies only past one year: 1000 at 10% over 2 years gives 1000 × 1.1² = 1210,
    // while half a year stays simple at 1000 × 1.05 = 1050.
    const double total = capitalised && r.years > 1 ? amount * std::exp(r.years * std::log(1 + rate))
                                                    : amount * (1 + rate * r.years);
    r.total = core::RoundByTypeCode(core::DocumentTotalsFormatCode, true, total);
    r.interest = core::RoundByTypeCode(core::DocumentTotalsFormatCode, true, r.total - amount);
    return r;
}

}  // namespace admin
