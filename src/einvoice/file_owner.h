#pragma once
// Whose an e-invoice file is. A document's e-invoice names, its files and their copies belong to it by its
// identity (year, series, internal number), never by its printed number alone, which two documents of a year
// may share: the register of names keeps the internal number of each holder, and a holder an earlier version
// wrote (printed number only) is this document's only when its own life-cycle records name the file, or no
// file of that name stands in the e-invoice folder. A name the register does not hold is this document's when
// its records name it, and another's when it was given before (the journal of names given).
//
// Every road that places a file under a name (the name picked for a build, the build's check of a signed or
// sent file, the promotion of a staged build) and every chooser of the life-cycle window that takes a file as
// the document's own asks here.
#include <functional>
#include <optional>
#include <string>

#include "documents/numbering.h"
#include "einvoice/lifecycle_record.h"

namespace einvoice {

// The current document as the register names a holder: year, printed number, series, internal number.
documents::XmlRegisterRecord CurrentNameHolder();

// The record kept beside a document's record for a file that was signed or sent before a rebuild gave the
// document another one: "<record name>-<file base name>.cdx".
std::string KeptRecordPath(const std::string& recordPath, const std::string& fileName);

// What the current document's own life-cycle records say of its files, read once from the disk (nothing
// loaded into CurrentLifecycle): its record (under its internal number, else under the name an earlier
// version made from its header) and the records kept beside it for files signed or sent before a rebuild.
class OwnRecords {
public:
    OwnRecords();
    // Whether they name the file (no folder; with or without ".xml") as the document's own: phase 1 of its
    // record, or a record kept for it.
    bool Name(const std::string& fileName) const;
    // Whether they say that file was signed or sent.
    bool SignedOrSent(const std::string& fileName) const;
    // Where the sending of that file stands, by the record that names it (NotSent when none does).
    SendingStanding Standing(const std::string& fileName) const;
    const LifecycleRecord& Record() const { return m_record; }

private:
    std::string m_recordPath;
    LifecycleRecord m_record;
};

// The one rule for a holder the register keeps: whether it is the document `doc` for the name `name` (no
// folder, no extension). `namedByItsRecords` is asked only for a holder of an earlier version.
bool IsHolderOf(const documents::XmlRegisterRecord& holder, const documents::XmlRegisterRecord& doc,
                const std::string& name, const std::function<bool()>& namedByItsRecords);

enum class NameOwner { Nobody, ThisDocument, AnotherDocument };
struct NameStanding {
    NameOwner owner = NameOwner::Nobody;
    std::optional<documents::XmlRegisterRecord> holder;  // the register's, when it holds the name
    bool signedOrSent = false;                           // this document's records say so of its file
};
// Whose the e-invoice file `fileName` (no folder; with or without ".xml") is, for the current document
// whose own records are `records`.
NameStanding StandingOfEInvoiceName(const std::string& fileName, const OwnRecords& records);

// Who holds a name that is another document's: "di un altro documento (anno 2018 N. 1/A, N. progressivo 3)".
std::string AnotherOwnerText(const NameStanding& standing);

// Why the file at `path` is not the current document's own build, as a clause to follow "non viene preso
// ...: " (another document's e-invoice, named so; a file the program did not build for this document; a
// file that cannot be read), or empty when its bytes are those of a file built for it (in the e-invoice
// folder or its copy in the year folder) under a name that is its own.
std::string OwnBuildRefusal(const std::string& path);
// The same for a file named `name` whose bytes were read once (`bytes`): what is judged is what a chooser copies.
std::string OwnBuildRefusal(const std::string& name, const std::string& bytes);

}  // namespace einvoice
