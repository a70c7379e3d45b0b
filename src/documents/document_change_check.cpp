// The check that keeps a save from overwriting, unseen, what another workstation saved since the
// document was read here: what each document held on file when this run read or saved it, and the
// comparison before its next save.
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "core/messages.h"
#include "core/sha256.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_store_parts.h"
#include "documents/stored_document.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"

namespace documents {

using store_parts::StoredRecordReader;
using store_parts::WrittenMainSet;
using store_parts::g_writtenMainSet;

namespace {

// What each document read in this run held on file when it was read or last saved here, by key file and
// internal number: an existing document is saved only while the file still holds it, so that a save made
// meanwhile around the locks (another workstation, another program) is never overwritten unseen. The
// last document read or saved keeps its stored image (key, header and lines as `StoredImage` takes them),
// compared byte for byte; the others keep the image's fingerprint (SHA-256), made when another document
// takes their place. A document whose main set this run writes by any other way is not compared until it
// is read again: what is on file is then this run's own.
struct ShownOnFile {
    std::string fingerprint;  // of the image, once the image is no longer kept
    std::string image;        // kept for the last document alone
    bool kept = false;
    bool known = true;  // false once this run wrote the main set otherwise
};
std::map<std::string, ShownOnFile> g_shownOnFile;
std::string g_imageKeptFor;  // the document whose image is kept

std::string ShownDocumentName(int32_t number = CurrentDocumentNumber) {
    return platform::NativePath(DocArchivePath("KEY", false)) + "#" + std::to_string(number);
}

// The entry of the current document, made the one that keeps its image: the one that kept it before keeps
// its fingerprint instead, and hands on the room of its image.
ShownOnFile& ImageHolder() {
    std::string name = ShownDocumentName();
    if (name == g_imageKeptFor) return g_shownOnFile[std::move(name)];
    ShownOnFile& holder = g_shownOnFile[name];
    const auto before = g_shownOnFile.find(g_imageKeptFor);
    if (before != g_shownOnFile.end() && before->second.kept) {
        before->second.fingerprint = core::Sha256Hex(before->second.image);
        before->second.kept = false;
        holder.image.swap(before->second.image);
        std::string().swap(before->second.image);
    }
    g_imageKeptFor = std::move(name);
    return holder;
}

// A document's stored bytes, in the order the main set is walked: its key record, the header record the
// key names, then each line record along the chain, its link to the next aside. Either gathered into a
// string (emptied first, its room kept), or compared as they come with an image kept before, without
// gathering them.
class StoredImage {
public:
    StoredImage(std::string* into, const std::string* against) : m_into(into), m_against(against) {
        if (into) into->clear();
    }
    void Add(const uint8_t* bytes, size_t size) {
        const char* chars = reinterpret_cast<const char*>(bytes);
        if (m_into) {
            m_into->append(chars, size);
            return;
        }
        if (m_same && (size > m_against->size() - m_at || std::memcmp(m_against->data() + m_at, chars, size) != 0))
            m_same = false;
        if (m_same) m_at += size;
    }
    void AddLine(const uint8_t* record) { Add(record + sizeof(int32_t), LineRecordSize - sizeof(int32_t)); }
    // What stands instead of bytes that are not there or cannot be read.
    void Mark(const char* mark) { Add(reinterpret_cast<const uint8_t*>(mark), std::strlen(mark)); }
    // Compared: every byte the same as the image kept, and no more of them.
    bool Same() const { return m_same && m_at == m_against->size(); }

private:
    std::string* m_into;
    const std::string* m_against;
    size_t m_at = 0;
    bool m_same = true;
};

// The image of the document as the main set holds it now: the bytes of its key record, of the
// header record the key names and of each line record along the chain (the link to the next record
// aside: the chain's order is in the walk). It is a function of the bytes on file alone, made the same
// way when the document is read, after this run saved it and before the next save, so that any change
// made meanwhile by someone else shows, and a document left as this run left it always matches. No
// record is decoded: the check before each save costs the reads alone, and the save's writer finds
// the same records among what its open files keep. A file that is not there, or a record the file does not
// hold, is marked as such; one that could not be read answers its failure (that is no change, and no
// sameness either). The caller holds the archive lock; the document in memory is not touched.
platform::FileResult ReadImageOnFile(StoredImage& image) {
    RecordFile keys(KeyRecordSize);
    if (CurrentDocumentNumber < 1) {
        image.Mark("-");
        return {};
    }
    if (platform::FileResult opened = keys.OpenRead(DocArchivePath("KEY", false)); !opened) {
        if (opened.Error() != ENOENT) return opened;
        image.Mark("-");  // no key on file: so it stays until someone writes one
        return {};
    }
    if (CurrentDocumentNumber >= keys.Count()) {
        image.Mark("-");
        return {};
    }
    // The key before it in the same read: a save compares the two (kept by the save's open files).
    uint8_t pair[2 * KeyRecordSize];
    const int32_t from = CurrentDocumentNumber > 1 ? CurrentDocumentNumber - 1 : CurrentDocumentNumber;
    if (platform::FileResult read = keys.ReadMany(from, CurrentDocumentNumber - from + 1, pair); !read) return read;
    const uint8_t* key = pair + (CurrentDocumentNumber - from) * KeyRecordSize;
    keys.Close();
    image.Add(key, KeyRecordSize);
    DocumentKeyRecord stored;
    DecodeKeyRecord(key, stored);
    if (stored.HeaderRecord != NoRecord) {
        RecordFile headers(HeaderRecordSize);
        uint8_t header[HeaderRecordSize];
        if (platform::FileResult opened = headers.OpenRead(DocArchivePath("TST", false)); !opened) {
            if (opened.Error() != ENOENT) return opened;
            image.Mark("#");
        } else if (stored.HeaderRecord < 0 || stored.HeaderRecord >= headers.Count()) {
            image.Mark("#");
        } else if (platform::FileResult read = headers.Read(stored.HeaderRecord, header); !read) {
            return read;
        } else {
            image.Add(header, sizeof header);
        }
    }
    int32_t r = stored.FirstLineRecord;
    if (r == NoRecord) return {};
    RecordFile lines(LineRecordSize);
    if (platform::FileResult opened = lines.OpenRead(DocArchivePath("DTT", false)); !opened) {
        if (opened.Error() != ENOENT) return opened;
        image.Mark("?");  // no line file: not the lines shown
        return {};
    }
    StoredRecordReader reader(lines);
    const int32_t count = reader.Count();
    // The lines in memory tell how many the chain nearly always holds: the first block reads them all.
    const int32_t expected = CountDocumentLines();
    uint8_t buffer[LineRecordSize];
    for (int32_t steps = 1; r >= 0 && r < std::min(count, NoRecord); ++steps) {
        if (steps > count) {
            image.Mark("@");  // a chain that loops back on itself
            break;
        }
        const uint8_t* bytes = reader.Read(r, std::max<int32_t>({16, steps, expected - steps + 1}));
        if (!bytes) {
            if (platform::FileResult read = lines.Read(r, buffer); !read) return read;
            bytes = buffer;
        }
        image.AddLine(bytes);
        r = platform::GetI32(bytes);  // 0: next line record
    }
    return {};
}

// The image gathered; empty when it cannot be read (`read` receiving the failure).
std::string ImageOnFile(platform::FileResult& read) {
    std::string gathered;
    StoredImage image(&gathered, nullptr);
    read = ReadImageOnFile(image);
    return read ? gathered : std::string();
}

// The same image made from the records the last whole write of the main set put on file, when
// it wrote all of them at the document's number (the caller still holds the write lock it wrote them
// under, so they are what a read would give); otherwise read back.
platform::FileResult ImageOfWritten(StoredImage& image) {
    const WrittenMainSet& written = g_writtenMainSet;
    DocumentKeyRecord key;
    if (written.header && written.lines && written.key) DecodeKeyRecord(written.keyBytes, key);
    if (!written.header || !written.lines || !written.key || key.NumDoc != CurrentDocumentNumber ||
        key.HeaderRecord == NoRecord || (key.FirstLineRecord == NoRecord) != written.chain.empty())
        return ReadImageOnFile(image);
    image.Add(written.keyBytes, KeyRecordSize);
    image.Add(written.headerBytes, HeaderRecordSize);
    for (size_t at = 0; at < written.chain.size(); at += LineRecordSize) image.AddLine(written.chain.data() + at);
    return {};
}

}  // namespace

namespace store_parts {

WrittenMainSet g_writtenMainSet;

void ForgetShownDocument(bool mirror, int32_t number) {
    if (mirror) return;
    const auto shown = g_shownOnFile.find(ShownDocumentName(number));
    if (shown != g_shownOnFile.end()) shown->second.known = false;
}

void RememberShown(bool written) {
    ShownOnFile& shown = ImageHolder();
    StoredImage image(&shown.image, nullptr);
    if (!(written ? ImageOfWritten(image) : ReadImageOnFile(image)).Ok()) shown.image.clear();
    shown.fingerprint.clear();
    shown.kept = true;
    shown.known = true;
}

bool ChangedOnFileSinceShown() {
    const auto shown = g_shownOnFile.find(ShownDocumentName());
    if (shown == g_shownOnFile.end() || !shown->second.known) return false;
    platform::FileResult read;
    if (shown->second.kept) {
        // Compared as read, nothing gathered.
        StoredImage now(nullptr, &shown->second.image);
        read = ReadImageOnFile(now);
        if (read && now.Same()) return false;
    } else {
        const std::string now = ImageOnFile(read);
        if (read && core::Sha256Hex(now) == shown->second.fingerprint) return false;
    }
    // What the file holds now could not be read: whether someone saved it meanwhile cannot be told.
    if (!read) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) + ": " +
                          read.Text() + ". Il documento non \xE8 stato salvato.");
        return true;
    }
    // A document deleted since holds nothing to reopen, and may have been deleted here as well as elsewhere:
    // told as deleted, by no one in particular.
    StoredDocument onFile;
    ReadStoredDocument(false, CurrentDocumentNumber, onFile, ReadDepth::KeyAndHeader);
    const std::string document = "Il documento N. " + std::to_string(CurrentDocumentNumber);
    if (!onFile.Unreadable() && !onFile.live && !onFile.KeyLost())
        core::ReportError(document + " \xE8 stato cancellato dopo che \xE8 stato aperto qui: le modifiche non sono "
                                     "state salvate.");
    else
        core::ReportError(document + " \xE8 stato modificato da un'altra postazione dopo che \xE8 stato aperto qui: "
                                     "le modifiche non sono state salvate. Riaprire il documento per vederlo come \xE8 "
                                     "ora salvato.");
    return true;
}

}  // namespace store_parts

void ForgetShownDocuments() {
    g_shownOnFile.clear();
    g_imageKeptFor.clear();
}

}  // namespace documents
