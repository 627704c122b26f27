// The records of a JSON document by a record path, in one pass over its tokens. Open
// objects and arrays are kept on a stack of our own, not in recursion, so any depth is
// fine; parts of the document that neither hold records nor carried fields are skipped
// without being looked at twice.

#include "entrada/analisador_json.h"
#include "entrada/leitura_texto.h"
#include "entrada/montador_achatado.h"

#include <cstdint>
#include <vector>

namespace {

using Token = AnalisadorJson::Token;

// True for the tokens that open a container.
bool agrupa(Token t) { return t == Token::InicioObjeto || t == Token::InicioVetor; }

class AchatadorJson {
public:
    AchatadorJson(MontadorAchatado &montador, const TextoArquivo &texto, const FuncaoProgresso &progresso)
        : montador_(montador), texto_(texto.texto()), analisador_(texto_), progresso_(progresso)
    {
        // The steps are converted to std::string once, so each member name is compared as bytes.
        for (const QString &passo : montador.passosRegistro())
            registro_.push_back(passo.toStdString());
        for (int i = 0; i < montador.quantosLevados(); ++i) {
            std::vector<std::string> passos;
            for (const QString &passo : montador.passosLevado(i))
                passos.push_back(passo.toStdString());
            levados_.push_back(std::move(passos));
        }
    }

    void ler()
    {
        Quadro raiz;
        raiz.noCaminho = true;
        // Bit i stands for carried path i. Shifting by 64 is undefined, so 64 or more paths use
        // all ones; 3 paths give 0b111.
        raiz.levados = levados_.size() >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << levados_.size()) - 1;
        // raiz is never pushed, so a scalar root leaves the stack empty and the loop is skipped.
        tratarValor(analisador_.proximo(), raiz);
        while (!pilha_.empty()) {
            Token t = analisador_.proximo();
            if (t == Token::FimObjeto || t == Token::FimVetor) {
                fechar();
                continue;
            }
            // In an object, each value is preceded by its name, kept in membro_ for tratarValor.
            if (t == Token::Nome) {
                membro_.assign(analisador_.valor());
                t = analisador_.proximo();
            }
            ++pilha_.back().elementos;
            tratarValor(t, pilha_.back());
            // Reported every 65536 values, in thousandths of the bytes read.
            if (progresso_ && (++valores_ & 0xFFFF) == 0 && !texto_.empty())
                progresso_(int(1000.0 * double(analisador_.lido()) / double(texto_.size())));
        }
        analisador_.proximo(); // anything after the root value is an error
    }

private:
    struct Quadro {
        bool objeto = false;
        int passos = 0;            // member names from the root to this value
        bool noCaminho = false;    // those names are the first of the record path
        std::uint64_t levados = 0; // the carried paths they begin
        bool noRegistro = false;   // inside a record, or the record itself
        bool ehRegistro = false;
        std::size_t chaveAntes = 0;
        int elementos = 0;   // values met so far
        int conteineres = 0; // objects and arrays met so far (arrays in a record)
    };

    void tratarValor(Token t, Quadro &pai)
    {
        if (pai.noRegistro)
            return valorNoRegistro(t, pai);
        // Only object members add a name; array elements keep their parent's count, so arrays are
        // transparent to paths.
        const int passos = pai.passos + (pai.objeto ? 1 : 0);
        const auto segue = [&](const std::vector<std::string> &caminho) {
            // With the record path {"data", "items"}, the member "data" of the root object has
            // passos 1 and must equal registro_[0].
            return !pai.objeto || (passos <= int(caminho.size()) && membro_ == caminho[std::size_t(passos - 1)]);
        };
        const bool noCaminho = pai.noCaminho && segue(registro_);
        std::uint64_t levados = 0;
        for (std::size_t i = 0; i < levados_.size() && i < 64; ++i)
            if ((pai.levados >> i & 1) && segue(levados_[i]))
                levados |= std::uint64_t(1) << i;
        for (std::size_t i = 0; i < levados_.size() && i < 64; ++i)
            if ((levados >> i & 1) && int(levados_[i].size()) == passos && !(agrupa(t) && noCaminho)) {
                levar(int(i), t);
                return;
            }
        if (noCaminho && passos == int(registro_.size())) {
            if (t == Token::InicioObjeto) {
                montador_.iniciarRegistro();
                chave_.clear();
                // An object at the record path is one record; its frame carries no carried paths.
                empilhar(Quadro{true, passos, true, 0, true, true, 0});
            } else if (t == Token::InicioVetor) {
                // An array at the record path keeps the same passos and stays on the path, so each
                // of its elements reaches this point again as a record.
                empilhar(Quadro{false, passos, true, levados});
            } else {
                montador_.iniciarRegistro();
                // A scalar at the record path is a record of one value under an empty key.
                escalar(t, {});
                montador_.terminarRegistro();
            }
            return;
        }
        if (agrupa(t)) {
            if (noCaminho || levados != 0)
                empilhar(Quadro{t == Token::InicioObjeto, passos, noCaminho, levados});
            else
                analisador_.pularConteudo();
        }
    }

    void valorNoRegistro(Token t, Quadro &pai)
    {
        // Member names are joined by '/'. A scalar element of an array adds to the array's key
        // with ", " between values, and the key is cut back right after.
        const std::size_t antes = chave_.size();
        if (pai.objeto) {
            if (!chave_.empty())
                chave_ += '/';
            chave_ += membro_;
        }
        if (!agrupa(t)) {
            escalar(t, pai.objeto ? std::string_view() : std::string_view(", "));
            chave_.resize(antes);
            return;
        }
        if (!pai.objeto) {
            const int indice = ++pai.conteineres;
            // Past the limit, the repetition is counted as left out and its content skipped.
            if (indice > kMaximoRepeticoesAninhadas) {
                montador_.omitirRepeticao();
                analisador_.pularConteudo();
                return;
            }
            // A container inside an array gets its position appended to the key.
            AcrescentarIndice(chave_, indice);
        }
        Quadro quadro;
        quadro.objeto = t == Token::InicioObjeto;
        quadro.noRegistro = true;
        quadro.chaveAntes = antes;
        empilhar(quadro);
    }

    void escalar(Token t, std::string_view separador)
    {
        switch (t) {
        case Token::Texto:
        case Token::Numero:
            montador_.valor(chave_, analisador_.valor(), separador);
            break;
        case Token::Verdadeiro:
            montador_.valor(chave_, "True", separador);
            break;
        case Token::Falso:
            montador_.valor(chave_, "False", separador);
            break;
        default:
            montador_.semValor(chave_); // null: an empty cell
            break;
        }
    }

    void levar(int i, Token t)
    {
        switch (t) {
        case Token::Texto:
        case Token::Numero:
            montador_.definirLevado(i, analisador_.valor());
            break;
        case Token::Verdadeiro:
            montador_.definirLevado(i, "True");
            break;
        case Token::Falso:
            montador_.definirLevado(i, "False");
            break;
        case Token::InicioObjeto:
        case Token::InicioVetor:
            compacto_.clear();
            // The container is never pushed, so its tokens are left to EscreverValorCompacto,
            // which is given the analyzer.
            EscreverValorCompacto(analisador_, t, compacto_);
            montador_.definirLevado(i, compacto_);
            break;
        default:
            montador_.definirLevado(i, {});
            break;
        }
    }

    void empilhar(const Quadro &quadro) { pilha_.push_back(quadro); }

    void fechar()
    {
        const Quadro quadro = pilha_.back();
        pilha_.pop_back();
        if (quadro.noRegistro) {
            if (!quadro.objeto && quadro.elementos == 0)
                montador_.semValor(chave_); // an empty array still has its column
            if (quadro.ehRegistro)
                montador_.terminarRegistro();
            // Cuts the key back to what it was before this container.
            chave_.resize(quadro.chaveAntes);
            return;
        }
        // A carried value belongs to the object it shares with the record's path.
        if (quadro.objeto && quadro.noCaminho)
            for (int i = 0; i < montador_.quantosLevados(); ++i)
                if (montador_.escopoLevado(i) == quadro.passos)
                    montador_.esquecerLevado(i);
    }

    MontadorAchatado &montador_;
    std::string_view texto_;
    AnalisadorJson analisador_;
    const FuncaoProgresso &progresso_;
    std::vector<std::string> registro_;
    std::vector<std::vector<std::string>> levados_;
    std::vector<Quadro> pilha_;
    std::string chave_, membro_, compacto_;
    std::uint64_t valores_ = 0;
};

} // namespace

void AchatarJson(MontadorAchatado &montador, const TextoArquivo &texto, const FuncaoProgresso &progresso)
{
    // A fresh AchatadorJson for each document, so no state carries over from one call to the next.
    AchatadorJson(montador, texto, progresso).ler();
}
