#include "archives/archive_model.h"


namespace archives {

RecArchivio* ClientsArchive = nullptr;
RecArchivio* SuppliersArchive = nullptr;
RecArchivio* ArticlesArchive = nullptr;
RecArchivio* ContactsArchive = nullptr;

RecArchivio* AllocateArchive(Tarchivio kind, const std::string& name) {
    auto* a = new RecArchivio;
    a->TipoArc7 = kind;
    a->NOME_ARCH7 = name;
    return a;
}

void ReleaseArchive(RecArchivio*& archive) {
    delete archive;
    archive = nullptr;
}

}  // namespace archives
