// The records of an XML document by a record path, in one streaming pass. Only the
// elements of the record being read are remembered (the key of each open one and how
// often each name occurred below it), so a file of any size costs the memory of its rows.

#include "entrada/fluxo_xml.h"
#include "entrada/montador_achatado.h"

#include <utility>
#include <vector>

namespace {

using Token = QXmlStreamReader::TokenType;

QStringView nomeLocal(QStringView nome)
{
    const qsizetype doisPontos = nome.lastIndexOf(QLatin1Char(':'));
    return doisPontos < 0 ? nome : nome.mid(doisPontos + 1);
}

bool declaraNamespace(QStringView nome)
{
    return nome == QLatin1String("xmlns") || nome.startsWith(QLatin1String("xmlns:"));
}

bool soEspacos(const std::string &texto)
{
    return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}

class AchatadorXml {
public:
    AchatadorXml(MontadorAchatado &montador, const QString &caminho, const FuncaoProgresso &progresso)
        : montador_(montador), fluxo_(caminho, progresso), leitor_(fluxo_.leitor()),
          registro_(montador.passosRegistro())
    {
        for (int i = 0; i < montador.quantosLevados(); ++i) {
            Levado levado;
            levado.passos = montador.passosLevado(i);
            if (levado.passos.last().startsWith(QLatin1Char('@'))) {
                levado.atributo = levado.passos.takeLast().mid(1);
                levado.ehAtributo = true;
            }
            levados_.push_back(std::move(levado));
        }
    }

    void ler()
    {
        for (;;) {
            switch (fluxo_.proximo()) {
            case Token::EndDocument:
                return;
            case Token::StartElement:
                abrir();
                break;
            case Token::EndElement:
                fechar();
                break;
            case Token::Characters:
                if (ignorarAte_ == 0)
                    acrescentarTexto();
                break;
            default:
                break; // comments and processing instructions are no data
            }
        }
    }

private:
    struct Levado {
        QStringList passos; // of the element
        QString atributo;
        bool ehAtributo = false;
        int casados = 0;
        bool capturando = false;
        std::string texto;
    };
    // An open element of the record: the length of the key before it, and how many
    // children of each name it has had so far.
    struct Quadro {
        std::size_t chaveAntes = 0;
        std::vector<std::pair<std::string, int>> filhos;
        bool vazio = true; // no child, no text, no attribute: an empty cell of its own
    };

    void abrir()
    {
        guardarTexto();
        ++profundidade_;
        if (ignorarAte_ != 0)
            return;
        const QStringView nome = nomeLocal(leitor_.name());
        acompanharLevados(nome);
        if (inicioRegistro_ > 0) {
            abrirDentroDoRegistro(nome);
            return;
        }
        if (casados_ == profundidade_ - 1 && casados_ < registro_.size() && nome == registro_[casados_]) {
            casados_ = profundidade_;
            if (casados_ == registro_.size()) {
                inicioRegistro_ = profundidade_;
                montador_.iniciarRegistro();
                chave_.clear();
                quadros_.resize(1);
                quadros_[0].filhos.clear();
                quadros_[0].vazio = true;
                lerAtributos();
            }
        }
    }

    void abrirDentroDoRegistro(QStringView nome)
    {
        nomeUtf8_.clear();
        AcrescentarUtf8(nomeUtf8_, nome);
        Quadro &pai = quadros_[std::size_t(profundidade_ - 1 - inicioRegistro_)];
        pai.vazio = false;
        int indice = 1;
        auto achado = std::find_if(pai.filhos.begin(), pai.filhos.end(),
                                   [this](const auto &filho) { return filho.first == nomeUtf8_; });
        if (achado == pai.filhos.end())
            pai.filhos.emplace_back(nomeUtf8_, 1);
        else
            indice = ++achado->second;
        if (indice > kMaximoRepeticoesAninhadas) {
            montador_.omitirRepeticao();
            ignorarAte_ = profundidade_;
            return;
        }
        const std::size_t nivel = std::size_t(profundidade_ - inicioRegistro_);
        if (quadros_.size() <= nivel)
            quadros_.resize(nivel + 1);
        Quadro &quadro = quadros_[nivel];
        quadro.chaveAntes = chave_.size();
        quadro.filhos.clear();
        quadro.vazio = true;
        if (!chave_.empty())
            chave_ += '/';
        chave_ += nomeUtf8_;
        AcrescentarIndice(chave_, indice);
        lerAtributos();
    }

    void lerAtributos()
    {
        const std::size_t tamanho = chave_.size();
        for (const QXmlStreamAttribute &atributo : leitor_.attributes()) {
            if (declaraNamespace(atributo.qualifiedName()))
                continue;
            quadroAtual().vazio = false;
            if (!chave_.empty())
                chave_ += '/';
            chave_ += '@';
            AcrescentarUtf8(chave_, nomeLocal(atributo.qualifiedName()));
            valor_.clear();
            AcrescentarUtf8(valor_, atributo.value());
            montador_.valor(chave_, valor_);
            chave_.resize(tamanho);
        }
    }

    Quadro &quadroAtual() { return quadros_[std::size_t(profundidade_ - inicioRegistro_)]; }

    void acompanharLevados(QStringView nome)
    {
        for (std::size_t i = 0; i < levados_.size(); ++i) {
            Levado &levado = levados_[i];
            if (levado.casados != profundidade_ - 1 || levado.casados >= levado.passos.size()
                || nome != levado.passos[levado.casados])
                continue;
            levado.casados = profundidade_;
            if (levado.casados < levado.passos.size())
                continue;
            if (!levado.ehAtributo) {
                levado.capturando = true;
                levado.texto.clear();
                continue;
            }
            for (const QXmlStreamAttribute &atributo : leitor_.attributes())
                if (nomeLocal(atributo.qualifiedName()) == levado.atributo
                    && !declaraNamespace(atributo.qualifiedName())) {
                    valor_.clear();
                    AcrescentarUtf8(valor_, atributo.value());
                    montador_.definirLevado(int(i), valor_);
                }
        }
    }

    void fechar()
    {
        guardarTexto();
        if (ignorarAte_ != 0) {
            // The repetition left out opened no key; only its own end is followed.
            if (ignorarAte_ == profundidade_) {
                ignorarAte_ = 0;
                fecharLevados();
            }
            --profundidade_;
            return;
        }
        fecharLevados();
        if (inicioRegistro_ > 0) {
            if (quadroAtual().vazio)
                montador_.semValor(chave_);
            if (profundidade_ > inicioRegistro_) {
                chave_.resize(quadros_[std::size_t(profundidade_ - inicioRegistro_)].chaveAntes);
            } else {
                montador_.terminarRegistro();
                inicioRegistro_ = 0;
            }
        }
        if (casados_ == profundidade_)
            casados_ = profundidade_ - 1;
        --profundidade_;
    }

    void fecharLevados()
    {
        for (std::size_t i = 0; i < levados_.size(); ++i) {
            Levado &levado = levados_[i];
            if (levado.capturando && levado.casados == profundidade_) {
                levado.capturando = false;
                montador_.definirLevado(int(i), soEspacos(levado.texto) ? std::string_view() : levado.texto);
            }
            if (levado.casados == profundidade_)
                levado.casados = profundidade_ - 1;
            // A carried value belongs to the element it shares with the record's path.
            if (casados_ >= profundidade_ && montador_.escopoLevado(int(i)) == profundidade_)
                montador_.esquecerLevado(int(i));
        }
    }

    void acrescentarTexto()
    {
        if (inicioRegistro_ > 0)
            AcrescentarUtf8(texto_, leitor_.text());
        for (Levado &levado : levados_)
            if (levado.capturando && levado.casados == profundidade_)
                AcrescentarUtf8(levado.texto, leitor_.text());
    }

    // The text gathered since the last tag belongs to the element open: white space
    // between elements is no value.
    void guardarTexto()
    {
        if (texto_.empty())
            return;
        if (!soEspacos(texto_)) {
            montador_.valor(chave_, texto_);
            quadroAtual().vazio = false;
        }
        texto_.clear();
    }

    MontadorAchatado &montador_;
    FluxoXml fluxo_;
    QXmlStreamReader &leitor_;
    const QStringList &registro_;
    std::vector<Levado> levados_;

    int profundidade_ = 0;    // elements open
    int casados_ = 0;         // the leading open elements that follow the record's path
    int inicioRegistro_ = 0;  // the depth of the record open, or 0
    int ignorarAte_ = 0;      // the depth of a repetition left out, or 0
    std::vector<Quadro> quadros_;
    std::string chave_, texto_, nomeUtf8_, valor_;
};

} // namespace

void AchatarXml(MontadorAchatado &montador, const QString &caminho, const FuncaoProgresso &progresso)
{
    AchatadorXml(montador, caminho, progresso).ler();
}
