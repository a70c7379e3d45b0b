/*
 * Turns OpenSSL's verdicts on a signed file into Italian sentences. CmsReason covers the CMS
 * library's reasons, SignatureFaultReason the faults found by taking a failed signature apart, and
 * CertificateFaultReason the codes of a certificate chain's check. TakeSignatureCheckReason drains
 * OpenSSL's error queue and picks the error to tell. Several codes share one sentence, and any
 * code not listed is told as a failed check followed by its number.
 */
#include "einvoice/signature_reasons.h"

#include <openssl/cmserr.h>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>

namespace einvoice {

namespace {

// The CMS library's reasons: what the check of a signature found.
std::string CmsReason(int reason) {
    // Several reasons share one sentence; any reason not listed falls to the default.
    switch (reason) {
    case CMS_R_NO_SIGNERS: return "il file non porta alcuna firma";
    case CMS_R_VERIFICATION_FAILURE:
        return "la firma non corrisponde ai dati firmati: il documento o gli attributi firmati sono stati modificati";
    case CMS_R_CONTENT_VERIFY_ERROR: return "l'impronta del documento non \xE8 quella firmata";
    case CMS_R_SIGNER_CERTIFICATE_NOT_FOUND: return "il file non contiene il certificato del firmatario";
    case CMS_R_NO_CONTENT:
    case CMS_R_CONTENT_NOT_FOUND: return "il file non contiene il documento firmato";
    case CMS_R_UNKNOWN_DIGEST_ALGORITHM:
    case CMS_R_NO_MATCHING_DIGEST:
    case CMS_R_NO_DIGEST_SET:
    case CMS_R_UNSUPPORTED_TYPE:
    case CMS_R_NOT_SUPPORTED_FOR_THIS_KEY_TYPE: return "la firma usa un algoritmo che il programma non conosce";
    case CMS_R_MESSAGEDIGEST_WRONG_LENGTH:
    case CMS_R_MESSAGEDIGEST_ATTRIBUTE_WRONG_LENGTH:
    case CMS_R_ERROR_READING_MESSAGEDIGEST_ATTRIBUTE:
        return "l'impronta del documento registrata nella firma \xE8 illeggibile";
    case CMS_R_CONTENT_TYPE_MISMATCH:
    case CMS_R_NO_CONTENT_TYPE: return "il tipo del documento dichiarato nella firma non corrisponde al documento";
    case CMS_R_ESS_SIGNING_CERTID_MISMATCH_ERROR:
        return "il certificato indicato nella firma non \xE8 quello del firmatario";
    case CMS_R_NO_PUBLIC_KEY: return "il certificato del firmatario non ha una chiave pubblica leggibile";
    // Reason 999 gives "... (errore CMS n. 999)".
    default: return "verifica della firma non riuscita (errore CMS n. " + std::to_string(reason) + ")";
    }
}

}  // namespace

std::string SignatureFaultReason(SignatureFault fault) {
    switch (fault) {
    case SignatureFault::DocumentNotSigned:
        return "il documento non \xE8 quello firmato: \xE8 stato modificato dopo la firma, o la firma \xE8 stata fatta "
               "su un altro documento";
    case SignatureFault::ValueForged:
        return "il valore della firma \xE8 falso: non ha la forma di una firma fatta con la chiave del certificato "
               "del firmatario";
    case SignatureFault::ValueNotByCertificate:
        return "la firma non si verifica con la chiave del certificato che il file porta come quello del firmatario: "
               "il certificato non \xE8 quello del firmatario, o il valore della firma \xE8 stato alterato";
    case SignatureFault::CertificateNotSigner:
        return "il certificato che il file porta non \xE8 quello del firmatario: la firma ne indica un altro, che il "
               "file non contiene";
    case SignatureFault::NoSignerCertificate: return "il file non contiene il certificato del firmatario";
    // An empty answer lets the caller keep the library's reason taken from the queue; it replaces
    // that reason only for the other faults.
    case SignatureFault::None:
    case SignatureFault::Other: break;
    }
    return {};
}

std::string TakeSignatureCheckReason() {
    // The CMS library's own error comes last, after those of the libraries it called (the digest, the key):
    // it says what the check found; another library's is told by its number.
    unsigned long cms = 0, any = 0;
    // ERR_get_error pops the oldest error first. After the loop, `cms` holds the last CMS error
    // and `any` the last error of any library.
    while (const unsigned long e = ERR_get_error()) {
        any = e;
        if (ERR_GET_LIB(e) == ERR_LIB_CMS) cms = e;
    }
    ERR_clear_error();
    // A CMS error wins over any error queued after it by another library.
    if (cms != 0) return CmsReason(ERR_GET_REASON(cms));
    if (any != 0)
        return "verifica della firma non riuscita (errore n. " + std::to_string(ERR_GET_LIB(any)) + "." +
               std::to_string(ERR_GET_REASON(any)) + ")";
    // An empty queue gives no reason, and SignatureCheckText then ends the sentence without one.
    return {};
}

std::string CertificateFaultReason(int fault) {
    // `fault` comes from the chain check's error code. X509_V_ERR_UNSPECIFIED, which the checks
    // return when no context or store could be set up, falls to the default with its number.
    switch (fault) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return "certificato autofirmato, non emesso da un'autorit\xE0 di certificazione";
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return "nella catena dei certificati c'\xE8 un certificato autofirmato che questo computer non riconosce";
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY: return "manca il certificato dell'autorit\xE0 che lo ha emesso";
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return "la firma del certificato non si pu\xF2 verificare: manca il certificato dell'autorit\xE0 che lo ha "
               "emesso";
    case X509_V_ERR_CERT_NOT_YET_VALID: return "il certificato non \xE8 ancora valido";
    case X509_V_ERR_CERT_HAS_EXPIRED: return "il certificato \xE8 scaduto";
    case X509_V_ERR_CERT_REVOKED: return "il certificato \xE8 stato revocato";
    case X509_V_ERR_CERT_SIGNATURE_FAILURE: return "la firma dell'autorit\xE0 sul certificato non \xE8 valida";
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    case X509_V_ERR_NO_ISSUER_PUBLIC_KEY:
        return "la chiave pubblica dell'autorit\xE0 che lo ha emesso \xE8 illeggibile";
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: return "le date di validit\xE0 del certificato sono illeggibili";
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED: return "la catena dei certificati \xE8 troppo lunga";
    case X509_V_ERR_PATH_LOOP: return "la catena dei certificati torna su se stessa";
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_KEYUSAGE_NO_DIGITAL_SIGNATURE: return "il certificato non \xE8 destinato alla firma";
    case X509_V_ERR_INVALID_CA:
    case X509_V_ERR_INVALID_NON_CA:
    case X509_V_ERR_KEYUSAGE_NO_CERTSIGN:
        return "un certificato della catena non \xE8 di un'autorit\xE0 di certificazione";
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_CERT_REJECTED: return "il certificato non \xE8 tra quelli riconosciuti da questo computer";
    case X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION:
    case X509_V_ERR_INVALID_EXTENSION:
    case X509_V_ERR_INVALID_POLICY_EXTENSION: return "il certificato ha un'estensione che il programma non sa trattare";
    case X509_V_ERR_EE_KEY_TOO_SMALL:
    case X509_V_ERR_CA_KEY_TOO_SMALL: return "la chiave del certificato \xE8 troppo corta per essere sicura";
    case X509_V_ERR_CA_MD_TOO_WEAK: return "il certificato \xE8 firmato con un algoritmo non pi\xF9 sicuro";
    case X509_V_ERR_UNSUPPORTED_SIGNATURE_ALGORITHM:
    case X509_V_ERR_SIGNATURE_ALGORITHM_MISMATCH:
        return "il certificato \xE8 firmato con un algoritmo che il programma non conosce";
    case X509_V_ERR_OUT_OF_MEM: return "memoria insufficiente per la verifica";
    // Code 999 gives "... (errore n. 999)".
    default: return "verifica del certificato non riuscita (errore n. " + std::to_string(fault) + ")";
    }
}

}  // namespace einvoice
