// Writes the print models the installation brings (share/initial/Dati/Archivi) from their builders.
//   make_print_models <folder>
#include <cstdio>
#include <string>

#include "printing/default_models.h"
#include "printing/print_model_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_print_models <folder>\n");
        return 2;
    }
    using printing::DefaultModelKind;
    for (DefaultModelKind kind : {DefaultModelKind::Invoice, DefaultModelKind::DeliveryNote, DefaultModelKind::Order,
                                  DefaultModelKind::Quote}) {
        const std::string path = std::string(argv[1]) + "/" + printing::DefaultModelName(kind) + ".Pdp";
        if (!printing::WritePrintModel(path, printing::BuildDefaultModel(kind))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
