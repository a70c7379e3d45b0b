#pragma once
#include <string>

namespace archives {

// Archive kinds.
enum Tarchivio : int {
    AArticoli78 = 0,
    AClienti7 = 1,
    AFornitori7 = 2,
    AArtCli7 = 3,
    AArtCliFor7 = 4,
    AArtFor7 = 5,
    APersonale78 = 6,
};

// One archive in memory.
struct RecArchivio {
    Tarchivio TipoArc7 = AClienti7;
    std::string NOME_ARCH7;
};

extern RecArchivio* ClientsArchive;
extern RecArchivio* SuppliersArchive;
extern RecArchivio* ArticlesArchive;
extern RecArchivio* ContactsArchive;

RecArchivio* AllocateArchive(Tarchivio kind, const std::string& name);
void ReleaseArchive(RecArchivio*& archive);

}  // namespace archives
