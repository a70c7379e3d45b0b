#pragma once
// A document deleted takes its e-invoice with it: its life-cycle records (under both names, and those
// kept for a file sent before a rebuild), the files of the names it held (in the e-invoice folder, with
// their copies in the year folder and the exchange folder) and the files its records name in the year
// folder (signed files, notifications, time stamps) that no other document's record names go to
// "Scartati/..._cancellato", and its names stay taken by no document (documents::RetireXmlFileNames). Every
// move is on the disk before the deletion says it is done, and the first one that fails stops it: what was
// moved before goes back, the failure is told by the deletion, and nothing of the documents is deleted.
// Run again over what it already did, it does nothing more: a deletion stopped half-way is finished by
// running it again.
#include <string>
#include <vector>

namespace documents {
struct DeletedDocumentFacts;
}

namespace einvoice {

// Documents of the current type, year and series being deleted (every one of the year with `wholeYear`).
// The paths moved to; a failure is reported (core::ReportFileFailure, kept by the deletion's command).
std::vector<std::string> TakeAwayEInvoicesOfDeletedDocuments(
    const std::vector<documents::DeletedDocumentFacts>& deleted, bool wholeYear);

}  // namespace einvoice
