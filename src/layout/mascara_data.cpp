/*
 * Compiles a date picture once into a list of steps, then writes any DataHora by walking that
 * list. analisar turns each specifier into an Etapa and keeps literal text in the one string
 * textos_, which steps address by start and length; specifiers naming a format of the settings
 * expand it in place. escrever goes through the template escreverEm. escreverAscii uses
 * escreverBytes, a byte-only copy of the same walk, when emBytes() allows it, and otherwise
 * escreverEm through SaidaAscii, returning whether every character written was ASCII.
 */
#include "layout/mascara_data.h"

#include "layout/texto_citado.h"
#include "layout/texto_mascara.h"
#include "nucleo/texto_ascii.h"

#include <cstring>

namespace {

QChar maiusculaAscii(QChar c) { return QChar(MaiusculaAscii(c.unicode())); }

bool comecaCom(QStringView texto, qsizetype i, QStringView prefixo)
{
    return texto.sliced(i).startsWith(prefixo, Qt::CaseInsensitive);
}

// Whether an hour at i shows on a 12-hour clock: an am/pm, a/p or ampm comes before the
// next hour, outside quotes. The first "a" settles it even when it is none of them.
bool relogio12Horas(QStringView picture, qsizetype i)
{
    // Quotes of either kind toggle one flag. "hh:nn am/pm" is 12-hour; "hh:nn", "h 'am'" and "h:nn
    // aaaa" are not, the last because its first 'a' starts none of the three.
    bool entreAspas = false;
    for (; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == u'\'' || c == u'"') {
            entreAspas = !entreAspas;
        } else if (!entreAspas && (c == u'a' || c == u'A')) {
            return comecaCom(picture, i, u"am/pm") || comecaCom(picture, i, u"a/p") || comecaCom(picture, i, u"ampm");
        } else if (!entreAspas && (c == u'h' || c == u'H')) {
            return false;
        }
    }
    return false;
}

// The i-th name, or none; a view, so that writing a name from many threads at once
// never touches the shared text's reference count.
QStringView nome(const QStringList &nomes, int i)
{
    // An index out of range, as a month 0 would give, writes nothing.
    return i >= 0 && i < nomes.size() ? QStringView(nomes.at(i)) : QStringView();
}

} // namespace

MascaraData::MascaraData(QStringView picture, const ConfiguracoesFormato &cfg)
    : mesesCurtos_(cfg.mesesCurtos), mesesLongos_(cfg.mesesLongos), diasCurtos_(cfg.diasCurtos),
      diasLongos_(cfg.diasLongos), eraCurta_(cfg.eraCurta), eraLonga_(cfg.eraLonga)
{
    analisar(picture, cfg, 0);
    for (const Etapa &e : etapas_)
        if (e.passo == Passo::DiaCurto || e.passo == Passo::DiaLongo)
            usaDiaDaSemana_ = true;
    prepararBytes();
}

// The numbers of a date take at most this many digits (an unsigned long long's), and
// the widths asked for are smaller.
constexpr size_t kDigitosMaximos = 20;

void MascaraData::prepararBytes()
{
    // Adds the widest each step can write; any other step kind, or any non-ASCII text, returns
    // before bytesMaximos_ and textosAscii_ are set. "dd/mm/yyyy" gives two text bytes and 3 × 20
    // digits, 62.
    size_t maximo = 0;
    for (const Etapa &e : etapas_) {
        switch (e.passo) {
        case Passo::Texto:
            maximo += e.tamanho;
            break;
        case Passo::Ano2:
        case Passo::Ano4:
        case Passo::Mes:
        case Passo::Dia:
        case Passo::Hora:
        case Passo::Minuto:
        case Passo::Segundo:
            maximo += kDigitosMaximos;
            break;
        default:
            return;
        }
    }
    for (const QChar c : textos_)
        if (c.unicode() >= 0x80)
            return;
    // Every character is below 0x80, so toStdString's UTF-8 has one byte per character and the
    // steps' start positions index textosAscii_ as they index textos_.
    textosAscii_ = textos_.toStdString();
    bytesMaximos_ = maximo;
}

namespace {
// The number in decimal at p, with zeros in front up to largura digits; returns its end.
// Most date numbers take two digits, written from a table of every pair.
[[gnu::always_inline]] inline char *escreverNumero(char *p, unsigned numero, int largura)
{
    static constexpr char kPares[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    // Numbers below 100 come from the table of pairs: 7 is "7" at width 1 and "07" at width 2.
    // Width 4 below 10000 takes two pairs, 2021 as "20" "21" and 5 as "00" "05"; anything else
    // goes to EscreverDecimal.
    if (numero < 100 && largura <= 2) {
        if (numero >= 10 || largura == 2) {
            std::memcpy(p, kPares + 2 * numero, 2);
            return p + 2;
        }
        *p = char('0' + numero);
        return p + 1;
    }
    if (numero < 10000 && largura == 4) {
        std::memcpy(p, kPares + 2 * (numero / 100), 2);
        std::memcpy(p + 2, kPares + 2 * (numero % 100), 2);
        return p + 4;
    }
    EscreverDecimal(numero, largura, [&p](char c) { *p++ = c; });
    return p;
}
} // namespace

void MascaraData::escreverBytes(const DataHora &d, std::string &saida) const
{
    // On the stack when the mask is short, as nearly all are.
    char curtos[128];
    std::string longos;
    // bytesMaximos_ bounds every write, so the 128-byte stack buffer is used when it suffices and
    // a string of that size otherwise.
    if (bytesMaximos_ > sizeof(curtos))
        longos.resize(bytesMaximos_);
    char *const inicio = bytesMaximos_ > sizeof(curtos) ? longos.data() : curtos;
    char *p = inicio;
    for (const Etapa &e : etapas_) {
        switch (e.passo) {
        case Passo::Texto: // mostly a separator or two
            for (uint32_t k = 0; k < e.tamanho; ++k)
                *p++ = textosAscii_[e.inicio + k];
            break;
        case Passo::Ano2:
            p = escreverNumero(p, unsigned(d.ano % 100), 2);
            break;
        case Passo::Ano4:
            p = escreverNumero(p, unsigned(d.ano), 4);
            break;
        case Passo::Mes:
            p = escreverNumero(p, unsigned(d.mes), e.largura);
            break;
        case Passo::Dia:
            p = escreverNumero(p, unsigned(d.dia), e.largura);
            break;
        case Passo::Hora:
            p = escreverNumero(p, unsigned(d.hora), e.largura);
            break;
        case Passo::Minuto:
            p = escreverNumero(p, unsigned(d.minuto), e.largura);
            break;
        case Passo::Segundo:
            p = escreverNumero(p, unsigned(d.segundo), e.largura);
            break;
        default:
            break;
        }
    }
    saida.append(inicio, size_t(p - inicio));
}

void MascaraData::texto(QStringView t)
{
    if (t.isEmpty())
        return;
    // Next to the previous text, it extends that step (never one that "c" may skip).
    if (etapas_.size() > mesclavelDesde_ && etapas_.back().passo == Passo::Texto
        && etapas_.back().inicio + etapas_.back().tamanho == uint32_t(textos_.size())) {
        // The last step grows only when it is text ending at the current end of textos_. After a
        // "c", mesclavelDesde_ keeps later text out of the time part, since text merged there
        // would vanish with it at midnight.
        etapas_.back().tamanho += uint32_t(t.size());
    } else {
        etapas_.push_back({Passo::Texto, 1, uint32_t(textos_.size()), uint32_t(t.size())});
    }
    textos_ += t;
}

void MascaraData::meioDia(QStringView antes, QStringView depois)
{
    // Both texts go into textos_ back to back; the first, used before noon, is at inicio and
    // tamanho, and the second at inicio2 and tamanho2.
    Etapa e{Passo::MeioDia, 1, uint32_t(textos_.size()), uint32_t(antes.size())};
    textos_ += antes;
    e.inicio2 = uint32_t(textos_.size());
    e.tamanho2 = uint32_t(depois.size());
    textos_ += depois;
    etapas_.push_back(e);
}

// Letters count in either case; a run of the same letter, whatever the case of each, is one
// specifier ("Dd" is "dd"), and an "m" right after an hour (letters only; other characters
// do not count) is the minute.
// The formats of the settings nest at most two levels deep.
void MascaraData::analisar(QStringView picture, const ConfiguracoesFormato &cfg, int nivel)
{
    // A settings format that itself names a format expands only once more, so a format naming
    // itself ends rather than recursing.
    if (nivel >= 2)
        return;
    QChar anterior = u' ';
    qsizetype i = 0;
    const qsizetype n = picture.size();
    while (i < n) {
        const QChar inicial = picture[i++];
        QChar letra = maiusculaAscii(inicial);
        if (letra >= u'A' && letra <= u'Z') {
            // anterior holds the last letter seen, after this mapping, so "hh:mm" and "h mm" have
            // a minute while in "hh dd mm" or "hxm" the m is a month.
            if (letra == u'M' && anterior == u'H')
                letra = u'N';
            anterior = letra;
        }
        const auto contar = [&] {
            int k = 1;
            while (i < n && maiusculaAscii(picture[i]) == maiusculaAscii(inicial)) {
                ++i;
                ++k;
            }
            return k;
        };
        switch (letra.unicode()) {
        case u'Y':
            // Run lengths choose the step: y or yy two digits, more four; m and mm numbers, mmm
            // short and longer runs long names; d and dd numbers, ddd and dddd day names, ddddd
            // the short and longer runs the long date format.
            etapa(contar() <= 2 ? Passo::Ano2 : Passo::Ano4);
            break;
        case u'G':
            etapa(contar() == 1 ? Passo::EraCurta : Passo::EraLonga);
            break;
        case u'E':
            etapa(Passo::EraAno, contar() == 1 ? 1 : 2);
            break;
        case u'M': {
            const int k = contar();
            if (k <= 2)
                etapa(Passo::Mes, k);
            else
                etapa(k == 3 ? Passo::MesCurto : Passo::MesLongo);
            break;
        }
        case u'D': {
            const int k = contar();
            if (k <= 2)
                etapa(Passo::Dia, k);
            else if (k <= 4)
                etapa(k == 3 ? Passo::DiaCurto : Passo::DiaLongo);
            else
                analisar(k == 5 ? cfg.formatoDataCurta : cfg.formatoDataLonga, cfg, nivel + 1);
            break;
        }
        case u'H': {
            const int k = contar();
            etapa(relogio12Horas(picture, i) ? Passo::Hora12 : Passo::Hora, qMin(k, 2));
            break;
        }
        case u'N':
            etapa(Passo::Minuto, qMin(contar(), 2));
            break;
        case u'S':
            etapa(Passo::Segundo, qMin(contar(), 2));
            break;
        case u'Z':
            etapa(Passo::Milissegundo, qMin(contar(), 3));
            break;
        case u'T':
            analisar(contar() == 1 ? cfg.formatoHoraCurta : cfg.formatoHoraLonga, cfg, nivel + 1);
            break;
        case u'C': {
            contar();
            analisar(cfg.formatoDataCurta, cfg, nivel + 1);
            // "c" writes the short date, then a step that skips the space and the long time at
            // midnight; afterwards its inicio is patched with their count. With the skip at 3 and
            // 9 steps in all, inicio is 5 and steps 4 to 8 are skipped.
            const size_t pulo = etapas_.size();
            etapa(Passo::PularSeMeiaNoite);
            texto(u" ");
            analisar(cfg.formatoHoraLonga, cfg, nivel + 1);
            etapas_[pulo].inicio = uint32_t(etapas_.size() - pulo - 1);
            mesclavelDesde_ = etapas_.size();
            break;
        }
        case u'A':
            // "am/pm" and "a/p" keep the picture's own letters and case, so "AM/PM" writes AM or
            // PM; "ampm" uses the settings' words and "aaaa" and "aaa" are day names. i already
            // points past the 'a', hence i - 1.
            if (comecaCom(picture, i - 1, u"am/pm")) {
                meioDia(picture.sliced(i - 1, 2), picture.sliced(i + 2, 2));
                i += 4;
            } else if (comecaCom(picture, i - 1, u"a/p")) {
                meioDia(picture.sliced(i - 1, 1), picture.sliced(i + 1, 1));
                i += 2;
            } else if (comecaCom(picture, i - 1, u"ampm")) {
                meioDia(cfg.am, cfg.pm);
                i += 3;
            } else if (comecaCom(picture, i - 1, u"aaaa")) {
                etapa(Passo::DiaLongo);
                i += 3;
            } else if (comecaCom(picture, i - 1, u"aaa")) {
                etapa(Passo::DiaCurto);
                i += 2;
            } else {
                texto(picture.sliced(i - 1, 1));
            }
            break;
        case u'\'':
        case u'"':
            texto(TextoCitado(picture, i));
            break;
        case u'/':
            texto(QStringView(&cfg.separadorData, 1));
            break;
        case u':':
            texto(QStringView(&cfg.separadorHora, 1));
            break;
        default:
            texto(picture.sliced(i - 1, 1));
            break;
        }
    }
}

namespace {
// Bytes for a date that is written in ASCII, as most are, gathered before they go to texto.
class SaidaAscii {
public:
    // Bytes gather in a 64-byte buffer that goes to texto_ when full and on destruction; each
    // character is written as its low byte, and ascii_ turns false at the first one from 0x80 up.
    explicit SaidaAscii(std::string &texto) : texto_(texto) {}
    ~SaidaAscii() { descarregar(); }
    bool ascii() const { return ascii_; }
    void acrescentar(QStringView t)
    {
        for (const QChar c : t) {
            ascii_ = ascii_ && c.unicode() < 0x80;
            byte(char(c.unicode()));
        }
    }
    void acrescentarNumero(unsigned long long numero, int largura)
    {
        EscreverDecimal(numero, largura, [this](char c) { byte(c); });
    }

private:
    void byte(char c)
    {
        if (usados_ == sizeof(bytes_))
            descarregar();
        bytes_[usados_++] = c;
    }
    void descarregar()
    {
        texto_.append(bytes_, usados_);
        usados_ = 0;
    }
    std::string &texto_;
    char bytes_[64];
    std::size_t usados_ = 0;
    bool ascii_ = true;
};
} // namespace

void MascaraData::escrever(const DataHora &d, TextoSaida &saida) const { escreverEm(d, saida); }

bool MascaraData::escreverAscii(const DataHora &d, std::string &saida) const
{
    if (emBytes()) {
        escreverBytes(d, saida);
        return true;
    }
    // The flag is read before ascii goes out of scope, and the buffered bytes reach saida as it
    // does.
    SaidaAscii ascii(saida);
    escreverEm(d, ascii);
    return ascii.ascii();
}

template <typename Saida>
void MascaraData::escreverEm(const DataHora &d, Saida &saida) const
{
    // The weekday is computed once per call and only when a day name is written.
    const int diaDaSemana = usaDiaDaSemana_ ? DiaDaSemana(d.ano, d.mes, d.dia) : 0;
    const QChar *textos = textos_.constData();
    for (size_t k = 0; k < etapas_.size(); ++k) {
        const Etapa &e = etapas_[k];
        switch (e.passo) {
        case Passo::Texto:
            saida.acrescentar(QStringView(textos + e.inicio, e.tamanho));
            break;
        case Passo::Ano2:
            saida.acrescentarNumero(unsigned(d.ano % 100), 2);
            break;
        case Passo::Ano4:
            saida.acrescentarNumero(unsigned(d.ano), 4);
            break;
        case Passo::Mes:
            saida.acrescentarNumero(unsigned(d.mes), e.largura);
            break;
        case Passo::MesCurto:
            saida.acrescentar(nome(mesesCurtos_, d.mes - 1));
            break;
        case Passo::MesLongo:
            saida.acrescentar(nome(mesesLongos_, d.mes - 1));
            break;
        case Passo::Dia:
            saida.acrescentarNumero(unsigned(d.dia), e.largura);
            break;
        case Passo::DiaCurto:
            saida.acrescentar(nome(diasCurtos_, diaDaSemana));
            break;
        case Passo::DiaLongo:
            saida.acrescentar(nome(diasLongos_, diaDaSemana));
            break;
        case Passo::Hora:
            saida.acrescentarNumero(unsigned(d.hora), e.largura);
            break;
        case Passo::Hora12: {
            // On the 12-hour clock hour 0 prints 12 and 13 to 23 print 1 to 11.
            const int h = d.hora == 0 ? 12 : d.hora > 12 ? d.hora - 12 : d.hora;
            saida.acrescentarNumero(unsigned(h), e.largura);
            break;
        }
        case Passo::Minuto:
            saida.acrescentarNumero(unsigned(d.minuto), e.largura);
            break;
        case Passo::Segundo:
            saida.acrescentarNumero(unsigned(d.segundo), e.largura);
            break;
        case Passo::Milissegundo:
            saida.acrescentarNumero(unsigned(d.milissegundo), e.largura);
            break;
        case Passo::MeioDia:
            if (d.hora < 12)
                saida.acrescentar(QStringView(textos + e.inicio, e.tamanho));
            else
                saida.acrescentar(QStringView(textos + e.inicio2, e.tamanho2));
            break;
        case Passo::EraAno:
            saida.acrescentarNumero(unsigned(d.ano), e.largura);
            break;
        case Passo::EraCurta:
            saida.acrescentar(eraCurta_);
            break;
        case Passo::EraLonga:
            saida.acrescentar(eraLonga_);
            break;
        case Passo::PularSeMeiaNoite:
            // At exactly 00:00:00, milliseconds aside, k jumps over the count stored in inicio;
            // the loop's ++k then lands on the first step after the time part.
            if (d.hora == 0 && d.minuto == 0 && d.segundo == 0)
                k += e.inicio;
            break;
        }
    }
}
