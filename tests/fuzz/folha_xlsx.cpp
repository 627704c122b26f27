// The .xlsx sheet reader fed made-up sheet XML: the bytes become the only worksheet of a
// small package (stored, not compressed, so the mutations reach the scanner as they are)
// and the EXCEL input loads it as the window does. A refusal with a message is a fine
// answer; a crash, a leak, undefined behaviour or a hang is not.
#include "entrada/formato_entrada.h"
#include "grade/grid_dados.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <exception>
#include <zip.h>

namespace {

// The package's content-type list, with overrides for the workbook and the one worksheet by path;
// those paths must match the entry names that acrescentar is given below, or the sheet part has no
// declared type.
const char *const kTipos =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";
// The root relationships send the package to xl/workbook.xml, where reading begins.
const char *const kRelacoes =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="xl/workbook.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>)"
    R"(</Relationships>)";
// A workbook with a single sheet named F; its r:id rId1 is resolved through kRelacoesPasta, not
// through the root relationships.
const char *const kPasta =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="F" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is relative to xl/, so rId1 lands on xl/worksheets/sheet1.xml, the entry filled with
// the fuzz bytes.
const char *const kRelacoesPasta =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Target="worksheets/sheet1.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
    R"(</Relationships>)";

// Adds one buffer as an archive entry stored without compression, and returns false at the first
// libzip step that fails.
bool acrescentar(zip_t *z, const char *nome, const void *dados, std::size_t tamanho)
{
    // The final 0 means libzip never frees the data, so each buffer must outlive zip_close: the
    // constants are static and the fuzz bytes last for the whole call.
    zip_source_t *fonte = zip_source_buffer(z, dados, zip_uint64_t(tamanho), 0);
    if (!fonte)
        return false;
    const zip_int64_t indice = zip_file_add(z, nome, fonte, ZIP_FL_OVERWRITE);
    // When the add fails, the source still belongs to the caller and is freed here; when it
    // succeeds, the archive owns it.
    if (indice < 0) {
        zip_source_free(fonte);
        return false;
    }
    return zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_STORE, 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    static QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("pasta.xlsx"));
    int erro = 0;
    // ZIP_TRUNCATE empties the file at the same path on each run, so no entry is left over from an
    // earlier input.
    zip_t *z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z)
        return 0;
    const auto texto = [](const char *t) { return std::strlen(t); };
    // The && chain stops at the first entry that fails, and the worksheet goes in last.
    const bool montado = acrescentar(z, "[Content_Types].xml", kTipos, texto(kTipos))
                         && acrescentar(z, "_rels/.rels", kRelacoes, texto(kRelacoes))
                         && acrescentar(z, "xl/workbook.xml", kPasta, texto(kPasta))
                         && acrescentar(z, "xl/_rels/workbook.xml.rels", kRelacoesPasta, texto(kRelacoesPasta))
                         && acrescentar(z, "xl/worksheets/sheet1.xml", dados, tamanho);
    if (!montado) {
        zip_discard(z);
        return 0;
    }
    // When close fails, the handle stays open and must still be discarded, or every run leaks it.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return 0;
    }
    GridDados grade;
    try {
        // The archive is read through the same Excel path as a file the user chose.
        CarregarGradeEntrada(grade, caminho, FormatoEntrada::Excel);
    } catch (const std::exception &) {
        // a refusal
    }
    return 0;
}
