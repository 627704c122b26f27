#pragma once
// Number formats of a workbook ("#,##0.00", "dd/mm/yyyy", "[h]:mm", ...): each format code
// is analysed once into sections of tokens, then applied to any number of values, showing
// them as the spreadsheet does with the separators and names of a locale.

#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

namespace xls {

struct SecaoFormato; // one ';'-separated part of a format code, analysed

// Locale data a format is applied with.
struct ContextoFormato {
    explicit ContextoFormato(const QLocale &locale, bool datas1904 = false);
    QString decimal, grupo;
    QStringList meses, mesesAbreviados, dias,
        diasAbreviados; // the locale's own, no abbreviation dot; months 1..12 at 0..11, days Sunday first
    QString verdadeiro, falso;
    bool datas1904 = false;
};

class FormatoNumero {
public:
    explicit FormatoNumero(const QString &codigo); // never fails: what it cannot read shows as literal text
    ~FormatoNumero();
    FormatoNumero(FormatoNumero &&) noexcept;
    FormatoNumero &operator=(FormatoNumero &&) noexcept;

    QString numero(double valor, const ContextoFormato &contexto) const;
    QString texto(const QString &valor) const; // a text cell shown through the format's text section
    bool geral() const;                        // "General" alone: booleans then show as words
    bool data() const;                         // the format shows dates or times

private:
    std::vector<SecaoFormato> secoes_;
    bool logico_ = false;
    int secaoTexto_ = -1; // the section that shows text cells, -1: they show as they are
};

// The text of a number in the General format: up to 15 significant digits, scientific
// notation for very large or very small magnitudes.
QString numeroGeral(double valor, const QString &decimal);

// The format code of a built-in format index when the workbook does not define it
// (empty for the General format and for unknown indexes).
QString codigoFormatoEmbutido(int indice, const QLocale &locale);

// The formats of one workbook: FORMAT records by index, the built-ins behind them, each
// analysed at most once.
class FormatadorNumeros {
public:
    FormatadorNumeros(const QLocale &locale, bool datas1904);
    void definir(int indice, const QString &codigo); // a FORMAT record
    void usarDatas1904(bool sim) { contexto_.datas1904 = sim; }

    const FormatoNumero &formato(int indice);
    QString numero(double valor, int indice) { return formato(indice).numero(valor, contexto_); }
    QString texto(const QString &valor, int indice) { return formato(indice).texto(valor); }
    QString booleano(bool valor, int indice);
    const ContextoFormato &contexto() const { return contexto_; }

private:
    QLocale locale_;
    ContextoFormato contexto_;
    std::unordered_map<int, QString> codigos_;
    std::unordered_map<int, std::unique_ptr<FormatoNumero>> analisados_;
};

} // namespace xls
