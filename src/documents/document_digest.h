#pragma once
// A fingerprint of what a document says (its header and its lines, as their records store them), the
// same for the document in memory before a save and for the document read back after it: what is made
// for a document outside the archive (its e-invoice) and waits for the document's save is finished after
// a stop only when the archive holds the document it was made for.
#include <string>

namespace documents {

// The SHA-256 of the current document's header and line bodies as they are stored, leaving out what a
// save sets by itself (the internal number in the header, the record links). Empty when the header's
// texts do not fit its record (such a document is never saved).
std::string CurrentDocumentDigest();
// The same of a document as one set of its archive stores it (read as a value): equal to the current
// document's once that document is what the set holds.
struct StoredDocument;
std::string StoredDocumentDigest(const StoredDocument& doc);

}  // namespace documents
