#pragma once
// The interest calculator's rule: capital plus interest for an amount lent between two dates at a
// yearly rate, simple or capitalised every year.
namespace admin {

struct InterestResult {
    int days = 0;          // from the first date to the second, 0 when the second is earlier
    double years = 0;      // whole years when day and month match, else days / 365
    double total = 0;      // capital plus interest, rounded with the totals format
    double interest = 0;   // total less the amount, rounded likewise
};

// `ratePercent` is the yearly rate in percent; interest is capitalised only when asked and the time is
// longer than one year.
InterestResult ComputeInterest(double amount, double ratePercent, int d1, int m1, int y1, int d2, int m2, int y2,
                               bool capitalised);

}  // namespace admin
