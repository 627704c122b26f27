#include "entrada/leitor_json.h"

#include "entrada/analisador_json.h"
#include "entrada/erro_entrada.h"
#include "nucleo/texto_ascii.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Token = AnalisadorJson::Token;

bool abreGrupo(Token t) { return t == Token::InicioObjeto || t == Token::InicioVetor; }

// Names compared ignoring letter case: ASCII directly, anything else by Unicode case folding.
std::string chaveSemCaixa(std::string_view nome)
{
    std::string chave(nome);
    bool ascii = true;
    for (char &c : chave) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else
            c = MinusculaAscii(c);
    }
    if (ascii)
        return chave;
    return QString::fromUtf8(nome.data(), qsizetype(nome.size())).toCaseFolded().toStdString();
}

// The fields, in order; looked up by exact name.
class Campos {
public:
    std::size_t tamanho() const { return nomes_.size(); }
    const std::string &nome(std::size_t i) const { return nomes_[i]; }

    // The field named exactly nome, trying palpite first (members mostly come in the same
    // order in every element); -1 if none.
    int procurar(std::string_view nome, std::size_t palpite) const
    {
        if (palpite < nomes_.size() && nomes_[palpite] == nome)
            return int(palpite);
        const auto achado = indices_.find(nome);
        return achado == indices_.end() ? -1 : achado->second;
    }

    // Adds a field; -1 when its name differs from an earlier one only in letter case.
    int acrescentar(std::string_view nome)
    {
        if (!semCaixa_.insert(chaveSemCaixa(nome)).second)
            return -1;
        if (nomes_.size() >= kMaximoCamposPorLinha)
            throw ErroEntrada(QStringLiteral("O objeto tem mais de %L1 membros; a grade não comporta tantas colunas.")
                                  .arg(qulonglong(kMaximoCamposPorLinha)));
        nomes_.emplace_back(nome);
        indices_.emplace(nomes_.back(), int(nomes_.size() - 1));
        return int(nomes_.size() - 1);
    }

private:
    std::deque<std::string> nomes_; // a deque keeps the names in place for the views below
    std::unordered_map<std::string_view, int> indices_;
    std::unordered_set<std::string> semCaixa_;
};

// Members left out, for one notice at the end.
class Ignorados {
public:
    // Called for every member left out: a name already listed costs no copy.
    void registrar(std::string_view nome)
    {
        if (mais_ || listados_.count(nome))
            return;
        if (nomes_.size() < kListados) {
            nomes_.emplace_back(nome);
            listados_.insert(nomes_.back());
        } else {
            mais_ = true;
        }
    }
    void elementoQueNaoEhObjeto() { ++naoObjetos_; }

    QString aviso(bool deVetor) const
    {
        QStringList partes;
        if (!nomes_.empty()) {
            QStringList lista;
            for (const std::string &n : nomes_)
                lista << QString::fromStdString(n);
            QString texto = deVetor ? QStringLiteral("Os campos da grade vêm do primeiro elemento do vetor; foram "
                                                     "ignorados os membros sem campo correspondente: ")
                                    : QStringLiteral("Foram ignorados os membros sem campo correspondente na grade: ");
            texto += lista.join(QStringLiteral(", "));
            if (mais_)
                texto += QStringLiteral(" e outros");
            partes << texto + QLatin1Char('.');
        }
        if (naoObjetos_ == 1)
            partes << QStringLiteral("1 elemento do vetor não é um objeto e ficou com as células vazias.");
        else if (naoObjetos_ > 1)
            partes << QStringLiteral("%L1 elementos do vetor não são objetos e ficaram com as células vazias.")
                          .arg(qulonglong(naoObjetos_));
        return partes.join(QLatin1Char(' '));
    }

private:
    static constexpr std::size_t kListados = 20;
    std::deque<std::string> nomes_; // a deque keeps the names in place for the views below
    std::unordered_set<std::string_view> listados_;
    bool mais_ = false;
    std::size_t naoObjetos_ = 0;
};

class ConversorJson {
public:
    ConversorJson(GridDados &grade, const TextoArquivo &texto, const FuncaoProgresso &progresso)
        : grade_(grade), texto_(texto.texto()), analisador_(texto_), progresso_(progresso)
    {
        grade_.adotarTexto(texto.bytes());
    }

    QStringList converter()
    {
        const Token raiz = analisador_.proximo();
        std::size_t registros = 0;
        if (raiz == Token::InicioObjeto) {
            garantirLinha(2);
            lerMembros(2, true);
            registros = 1;
        } else if (raiz == Token::InicioVetor) {
            registros = lerElementos();
        }
        // Anything after the root value is an error; a lone value at the root holds no records.
        analisador_.proximo();
        if (campos_.tamanho() == 0)
            registros = 0;
        grade_.setRowCount(int(registros) + 2);
        grade_.setColumnCount(int(campos_.tamanho()) + 1);
        for (std::size_t i = 0; i < campos_.tamanho(); ++i) {
            grade_.setCelulaUtf8(int(i) + 1, 0, campos_.nome(i));
            grade_.setCelulaUtf8(int(i) + 1, 1, campos_.nome(i));
        }
        QStringList avisos;
        if (registros == 0)
            avisos << MensagemJsonSemRegistros();
        const QString ignorados = ignorados_.aviso(raiz == Token::InicioVetor);
        if (!ignorados.isEmpty())
            avisos << ignorados;
        return avisos;
    }

private:
    static constexpr int kPasso = 1000;

    std::size_t lerElementos()
    {
        Token t = analisador_.proximo();
        if (t == Token::FimVetor)
            return 0;
        const bool deObjetos = t == Token::InicioObjeto;
        if (!deObjetos) {
            campos_.acrescentar(nomeDoTipo(t));
            garantirColuna(1);
        }
        int linha = 2;
        for (;; ++linha) {
            garantirLinha(linha);
            if (!deObjetos) {
                escreverValor(1, linha, t);
            } else if (t == Token::InicioObjeto) {
                lerMembros(linha, linha == 2);
            } else {
                pularValor(t);
                ignorados_.elementoQueNaoEhObjeto();
            }
            if (progresso_ && linha % (16 * kPasso) == 0)
                progresso_(int(1000.0 * double(analisador_.lido()) / double(texto_.size())));
            t = analisador_.proximo();
            if (t == Token::FimVetor)
                break;
            if (linha == std::numeric_limits<int>::max() - kPasso)
                throw ErroEntrada(
                    QStringLiteral("O vetor tem mais de %L1 elementos; a grade não comporta tantos.").arg(linha - 1));
        }
        return std::size_t(linha - 1);
    }

    static std::string_view nomeDoTipo(Token t)
    {
        switch (t) {
        case Token::InicioVetor:
            return "JSONArray";
        case Token::Texto:
            return "JSONString";
        case Token::Numero:
            return "JSONNumber";
        case Token::Verdadeiro:
            return "JSONTrue";
        case Token::Falso:
            return "JSONFalse";
        default:
            return "JSONNull";
        }
    }

    // The members of one object into row linha; with definir, new names become fields.
    // A member with no field, or a second member of the same name, is left out.
    void lerMembros(int linha, bool definir)
    {
        ++carimbo_;
        for (std::size_t posicao = 0;; ++posicao) {
            if (analisador_.proximo() == Token::FimObjeto)
                return;
            const std::string_view nome = analisador_.valor();
            int campo = campos_.procurar(nome, posicao);
            if (campo < 0 && definir) {
                campo = campos_.acrescentar(nome);
                if (campo >= 0)
                    garantirColuna(campo + 1);
            }
            if (campo < 0 || preenchido_[std::size_t(campo)] == carimbo_) {
                ignorados_.registrar(nome);
                pularValor(analisador_.proximo());
                continue;
            }
            preenchido_[std::size_t(campo)] = carimbo_;
            escreverValor(campo + 1, linha, analisador_.proximo());
        }
    }

    void escreverValor(int coluna, int linha, Token t)
    {
        switch (t) {
        case Token::Texto:
        case Token::Numero:
            // A piece of the file (no escapes) is shared, not copied.
            if (analisador_.valorNoTexto())
                grade_.setCelulaDoTexto(coluna, linha, analisador_.valor());
            else
                grade_.setCelulaUtf8(coluna, linha, analisador_.valor());
            break;
        case Token::Verdadeiro:
            grade_.setCelulaUtf8(coluna, linha, "True");
            break;
        case Token::Falso:
            grade_.setCelulaUtf8(coluna, linha, "False");
            break;
        case Token::InicioObjeto:
        case Token::InicioVetor:
            compacto_.clear();
            EscreverValorCompacto(analisador_, t, compacto_);
            grade_.setCelulaUtf8(coluna, linha, compacto_);
            break;
        default:
            break; // null: an empty cell
        }
    }

    void pularValor(Token t)
    {
        if (abreGrupo(t))
            analisador_.pularConteudo();
    }

    // Columns grow by doubling while the first element is read, and get their exact
    // count at the end.
    void garantirColuna(int coluna)
    {
        if (std::size_t(coluna) >= preenchido_.size())
            preenchido_.resize(std::size_t(coluna) + 1, 0);
        if (coluna >= grade_.columnCount())
            grade_.setColumnCount(std::max(coluna + 1, 2 * grade_.columnCount()));
    }

    void garantirLinha(int linha)
    {
        if (linha < grade_.rowCount())
            return;
        if (!reservado_ && linha > kPasso) {
            // The first thousand records tell about how many the whole text holds.
            reservado_ = true;
            const double fracao = double(analisador_.lido()) / double(texto_.size());
            if (fracao > 0)
                grade_.reservarLinhas(
                    int(std::min(double(std::numeric_limits<int>::max() / 2), linha / fracao * 1.05)));
        }
        grade_.setRowCount(linha + kPasso);
    }

    GridDados &grade_;
    std::string_view texto_;
    AnalisadorJson analisador_;
    const FuncaoProgresso &progresso_;
    Campos campos_;
    Ignorados ignorados_;
    std::vector<uint32_t> preenchido_; // per field, the last object that gave it a value
    uint32_t carimbo_ = 0;
    std::string compacto_;
    bool reservado_ = false;
};

void deixarSemCampos(GridDados &grade)
{
    grade.usarRotulosA1();
    grade.setRowCount(2);
    grade.setColumnCount(1);
    grade.limparCelulasNaoFixas();
}

} // namespace

QString MensagemJsonSemRegistros() { return QStringLiteral("O arquivo JSON não contém registros."); }

QStringList CopiaJsonParaGrid(GridDados &grade, const TextoArquivo &texto, const FuncaoProgresso &progresso)
{
    deixarSemCampos(grade);
    try {
        ConversorJson conversor(grade, texto, progresso);
        return conversor.converter();
    } catch (...) {
        deixarSemCampos(grade);
        throw;
    }
}
