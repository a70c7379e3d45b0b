#include "documents/chain_files.h"

#include <cstring>
#include <unordered_set>

#include "core/messages.h"
#include "core/program_values.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"

namespace documents {

int32_t ReadInt32At(const uint8_t* p) { return platform::GetI32(p); }

void WriteInt32At(uint8_t* p, int32_t value) { platform::PutI32(p, value); }

std::vector<int32_t> WalkChain(const RecordFile& file, size_t recordSize, int32_t head) {
    std::vector<int32_t> chain;
    const int32_t count = file.Count();
    std::unordered_set<int32_t> seen;
    std::vector<uint8_t> record(recordSize);
    int32_t r = head;
    while (r > 0 && r < count && seen.insert(r).second) {
        if (!file.Read(r, record.data())) break;
        chain.push_back(r);
        r = ReadInt32At(record.data());
    }
    return chain;
}

bool RewriteChain(RecordFile& file, size_t recordSize, int32_t& head, const std::vector<std::vector<uint8_t>>& records,
                  const std::function<void(uint8_t* record)>& makeFree) {
    std::vector<uint8_t> header(recordSize);
    if (!file.Read(0, header.data())) return false;
    const std::vector<int32_t> old = WalkChain(file, recordSize, head);
    int32_t end = file.Count();
    std::vector<int32_t> targets;
    std::unordered_set<int32_t> oldSet(old.begin(), old.end());
    for (size_t i = 0; i < records.size(); ++i) {
        if (i < old.size()) {
            targets.push_back(old[i]);
            continue;
        }
        // A record from the free chain when it heads a valid free record, else the end of the file.
        int32_t take = ReadInt32At(header.data());
        std::vector<uint8_t> freeRecord(recordSize);
        if (take > 0 && take < end && !oldSet.count(take) && file.Read(take, freeRecord.data())) {
            WriteInt32At(header.data(), ReadInt32At(freeRecord.data()));
            oldSet.insert(take);
            targets.push_back(take);
        } else {
            targets.push_back(end++);
        }
    }
    bool ok = true;
    for (size_t i = 0; i < targets.size(); ++i) {
        std::vector<uint8_t> record = records[i];
        record.resize(recordSize, 0);
        WriteInt32At(record.data(), i + 1 < targets.size() ? targets[i + 1] : NoRecord);
        ok = file.Write(targets[i], record.data()) && ok;
    }
    // The rest of the old chain is given back, linked ahead of the previous free records.
    if (old.size() > records.size()) {
        std::vector<int32_t> rest(old.begin() + static_cast<std::ptrdiff_t>(records.size()), old.end());
        const int32_t freeHead = ReadInt32At(header.data());
        for (size_t i = 0; i < rest.size(); ++i) {
            std::vector<uint8_t> record(recordSize, 0);
            // A record that cannot be read is freed as zeros: its content was being dropped anyway.
            (void)file.Read(rest[i], record.data());
            makeFree(record.data());
            WriteInt32At(record.data(), i + 1 < rest.size() ? rest[i + 1] : freeHead);
            ok = file.Write(rest[i], record.data()) && ok;
        }
        WriteInt32At(header.data(), rest.front());
    }
    ok = file.Write(0, header.data()) && ok;
    head = targets.empty() ? NoRecord : targets.front();
    return ok;
}

int32_t ReadIndexEntry(const std::string& path, int32_t code, bool reportRange, const std::string& logContext) {
    RecordFile index(4);
    if (!index.OpenRead(platform::FindPathCaseInsensitive(path))) {
        core::CheckReadResult(core::IoFileNotFound, logContext);
        return NoRecord;
    }
    const int32_t n = code <= 0 ? 1 : code;
    const int32_t count = index.Count();
    if (n <= count - 1) {
        uint8_t value[4];
        if (index.Read(n, value)) return ReadInt32At(value);
        return NoRecord;
    }
    if (reportRange && static_cast<int64_t>(n) - (count - 1) > 120000) core::ReportError("Codice interno fuori intervallo");
    return NoRecord;
}

bool WriteIndexEntry(const std::string& path, int32_t code, int32_t value, const std::string& label) {
    if (code >= NoRecord) return false;
    const std::string found = platform::FindPathCaseInsensitive(path);
    RecordFile index(4);
    bool open = index.OpenWrite(found, 6, false).Ok();
    if (!open && core::CanCreateMissingArchive(core::IoFileNotFound, found, label, true)) {
        open = index.OpenWrite(found, 1, true).Ok();
    }
    if (!open) return false;
    const int32_t n = code <= 0 ? 1 : code;
    const int32_t count = index.Count();
    if (count < n + 1) {
        if (n + 1 - count > 119999) {
            core::ReportError("Codice interno fuori intervallo");
            return false;
        }
        uint8_t none[4];
        WriteInt32At(none, NoRecord);
        for (int32_t r = count; r < n; ++r)
            if (!index.Write(r, none)) return false;
    }
    uint8_t v[4];
    WriteInt32At(v, value);
    return index.Write(n, v).Ok();
}

}  // namespace documents
