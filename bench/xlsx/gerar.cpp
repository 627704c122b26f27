// Writes the benchmark workbook: N rows of 8 columns (numbers, texts, a date, an amount,
// a boolean) under a header, with libxlsxwriter in constant-memory mode.
//
//   bench_xlsx_gerar N SAIDA.xlsx

#include <cstdio>
#include <cstdlib>
#include <string>
#include <xlsxwriter.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: bench_xlsx_gerar N SAIDA.xlsx\n");
        return 2;
    }
    // strtol returns 0 for text that is not a number, and then only the header row is written.
    const long n = std::strtol(argv[1], nullptr, 10);
    lxw_workbook_options opcoes{};
    // In constant-memory mode libxlsxwriter flushes each row as the next one starts, so cells must
    // be written in row order, as the loop does. Zip64 allows archives larger than 4 GB.
    opcoes.constant_memory = LXW_TRUE;
    opcoes.use_zip64 = LXW_TRUE;
    lxw_workbook *pasta = workbook_new_opt(argv[2], &opcoes);
    lxw_worksheet *folha = workbook_add_worksheet(pasta, "Clientes");
    lxw_format *data = workbook_add_format(pasta);
    format_set_num_format(data, "dd/mm/yyyy");
    lxw_format *valor = workbook_add_format(pasta);
    format_set_num_format(valor, "#,##0.00");
    const char *cabecalho[] = {"id", "nome", "cidade", "uf", "nascimento", "salario", "email", "ativo"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(folha, 0, lxw_col_t(c), cabecalho[c], nullptr);
    const char *cidades[] = {"São Paulo", "Rio de Janeiro", "Belo Horizonte", "Recife", "Porto Alegre"};
    const char *ufs[] = {"SP", "RJ", "MG", "PE", "RS"};
    std::string texto;
    for (long i = 1; i <= n; ++i) {
        // Row 0 holds the header, so record i goes to row i.
        const lxw_row_t r = lxw_row_t(i);
        worksheet_write_number(folha, r, 0, double(i), nullptr);
        texto = "Cliente número " + std::to_string(i);
        worksheet_write_string(folha, r, 1, texto.c_str(), nullptr);
        worksheet_write_string(folha, r, 2, cidades[i % 5], nullptr);
        worksheet_write_string(folha, r, 3, ufs[i % 5], nullptr);
        // The date is a day serial number cycling over 20 000 values, shown through the dd/mm/yyyy
        // format.
        worksheet_write_number(folha, r, 4, 20000.0 + double(i % 20000), data);
        // For i = 3 the amount is 3 × 1.37 + 0.25 = 4.36.
        worksheet_write_number(folha, r, 5, double(i % 100000) * 1.37 + 0.25, valor);
        texto = "cliente" + std::to_string(i) + "@exemplo.com.br";
        worksheet_write_string(folha, r, 6, texto.c_str(), nullptr);
        // Odd rows get true, even rows false.
        worksheet_write_boolean(folha, r, 7, int(i % 2), nullptr);
    }
    // workbook_close writes the file, and its result decides the exit status.
    return workbook_close(pasta) == LXW_NO_ERROR ? 0 : 1;
}
