#pragma once
// What a restore takes back of the e-invoices: an invoice whose e-invoice was created after the backup was taken
// goes back to what the backup holds of it (not there yet, or not yet built), while its file may already be with
// the exchange system. Such invoices are the holders of the names the register of the folder restored into gives
// and the backup's register does not (documents/numbering.h), of the years and series the restore puts back. The
// restore names them and asks first, "No" its default. Their numbers are never proposed again for a new invoice
// (documents::WasEInvoiceEverCreatedForNumber reads the journal of names given, which no restore replaces).
#include <string>
#include <vector>

#include "admin/restore.h"
#include "documents/numbering.h"

namespace admin {

// The names given since the backup in `backupFolder` to live invoices that `request` puts back, with their
// holders, in the register's order. False, with `failure` (the register and the cause), when either register
// is there but cannot be read.
bool EInvoicesTakenBack(const RestoreRequest& request, const std::string& backupFolder,
                        std::vector<documents::XmlRegisterRecord>& names, std::string& failure);

// The question before a restore that takes e-invoices back (or cannot tell whether it does): true when there is
// none, or the user answers "Sì". Nothing is asked otherwise.
bool ConfirmEInvoicesTakenBack(const RestoreRequest& request, const std::string& backupFolder);

}  // namespace admin
