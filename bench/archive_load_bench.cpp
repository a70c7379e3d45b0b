// Times the whole-archive load against a plain read of the record file's bytes, and measures the
// memory the loaded list takes. A clients archive of 100,000 elements with 30 fields is generated in
// a temporary folder. Usage: archive_load_bench [elements]
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

#include "archives/archive_load.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "platform/text_file.h"

using namespace archives;
using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

static size_t HeapInUse() { return mallinfo2().uordblks; }

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int elements = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    core::DataFolder = base;
    core::SysFolder = base;
    core::ArchivesFolder = base;

    // 30 fields of 8 to 40 characters.
    TINF_CAMPI fields;
    ClearFieldDefinitions(fields);
    int start = 1;
    for (int i = 1; i <= 30; ++i) {
        fields[i].NomeCampo = "Campo " + std::to_string(i);
        fields[i].InizioCampo = start;
        fields[i].LunghCampo = 8 + (i * 7) % 33;
        fields[i].NFTAB = "C_Campo" + std::to_string(i);
        start += fields[i].LunghCampo;
    }
    const int textLength = start - 1;
    const int sizeClass = GetRecordSizeClass(textLength);
    SaveArchiveStructure("CLIENTI", 30, sizeClass, 2, fields);
    {
        std::ofstream out(base + "CLIENTI.A1R", std::ios::binary);
        std::string record;
        for (int i = 0; i < elements; ++i) {
            std::string text(static_cast<size_t>(textLength), ' ');
            const std::string name = "Cliente numero " + std::to_string(i);
            text.replace(0, name.size(), name);
            EncodeArchiveRecord(sizeClass, i + 1, RecordStatusLive, text, record);
            out.write(record.data(), static_cast<std::streamsize>(record.size()));
        }
    }
    const std::string path = base + "CLIENTI.A1R";
    const qint64 fileSize = QFile(QString::fromStdString(path)).size();

    auto t0 = Clock::now();
    QFile raw(QString::fromStdString(path));
    raw.open(QIODevice::ReadOnly);
    std::string bytes(static_cast<size_t>(fileSize), '\0');
    raw.read(bytes.data(), fileSize);
    raw.close();
    const double rawSeconds = Seconds(t0);
    bytes = std::string();

    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    const size_t heapBefore = HeapInUse();
    t0 = Clock::now();
    const bool loaded = LoadArchive(*ClientsArchive, "CLIENTI", false, true);
    const double loadSeconds = Seconds(t0);
    const size_t heapAfter = HeapInUse();

    std::printf("elements %d, fields 30, text %d chars, size class %d, record %d bytes, file %.1f MB\n", elements,
                textLength, sizeClass, GetRecordSize(sizeClass), fileSize / 1e6);
    std::printf("raw read of the .A1R: %.3f s\n", rawSeconds);
    std::printf("LoadArchive: %.3f s (%s, %d elements), %.2f x the raw read\n", loadSeconds, loaded ? "ok" : "FAILED",
                ClientsArchive->NUM_EL_ARCH, loadSeconds / rawSeconds);
    std::printf("memory of the loaded list: %.1f MB, %.2f x the file size\n", (heapAfter - heapBefore) / 1e6,
                static_cast<double>(heapAfter - heapBefore) / static_cast<double>(fileSize));
    ResetArchiveGlobals();
    return loaded ? 0 : 1;
}
