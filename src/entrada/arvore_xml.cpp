// The tree of a document's elements for the input panel.

#include "entrada/erro_entrada.h"
#include "entrada/fluxo_xml.h"
#include "entrada/leitor_xml.h"

#include <cstdint>

std::string_view ArvoreXml::texto(int item) const
{
    const No &no = nos_[std::size_t(item)];
    return std::string_view(textos_).substr(std::size_t(no.inicio), std::size_t(no.tamanho));
}

QString ArvoreXml::textoQString(int item) const
{
    const std::string_view t = texto(item);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

int ArvoreXml::quantosFilhos(int item) const
{
    if (inicioFilhos_.empty())
        return 0;
    return inicioFilhos_[std::size_t(item + 2)] - inicioFilhos_[std::size_t(item + 1)];
}

// Items are numbered in document order, so a counting sort by parent keeps every list
// of children in document order.
void ArvoreXml::indexar()
{
    const std::size_t n = nos_.size();
    inicioFilhos_.assign(n + 2, 0);
    for (const No &no : nos_)
        ++inicioFilhos_[std::size_t(no.pai + 2)];
    for (std::size_t i = 1; i < inicioFilhos_.size(); ++i)
        inicioFilhos_[i] += inicioFilhos_[i - 1];
    std::vector<std::int32_t> proximo(inicioFilhos_.begin(), inicioFilhos_.end() - 1);
    filhos_.resize(n);
    linhaNoPai_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(nos_[i].pai + 1);
        linhaNoPai_[i] = proximo[k] - inicioFilhos_[k];
        filhos_[std::size_t(proximo[k]++)] = std::int32_t(i);
    }
}

// Builds the tree from the tokens of a reading, one at a time.
class MontadorArvoreXml {
public:
    explicit MontadorArvoreXml(ArvoreXml &arvore) : arvore_(arvore) {}

    void receber(QXmlStreamReader::TokenType tipo, const QXmlStreamReader &leitor)
    {
        switch (tipo) {
        case QXmlStreamReader::StartElement:
            abrir(leitor);
            break;
        case QXmlStreamReader::Characters:
            if (abertos_ > 0 && !topo().temElementos)
                AcrescentarUtf8(topo().valor, leitor.text());
            break;
        case QXmlStreamReader::EndElement:
            fechar();
            break;
        default:
            break;
        }
    }

    // Gives the elements still open (after an error) the texts they have so far, and
    // lists every item's children.
    void concluir()
    {
        while (abertos_ > 0)
            fechar();
        arvore_.indexar();
    }

private:
    struct Aberto {
        std::int32_t item = 0;
        std::string nome, atributos, valor;
        bool temElementos = false;
    };

    Aberto &topo() { return pilha_[abertos_ - 1]; }

    void abrir(const QXmlStreamReader &leitor)
    {
        if (arvore_.nos_.size() >= std::size_t(INT32_MAX))
            throw ErroEntrada(QStringLiteral("O arquivo XML tem mais elementos do que a árvore comporta."));
        ArvoreXml::No no;
        if (abertos_ > 0) {
            Aberto &pai = topo();
            no.pai = pai.item;
            pai.temElementos = true;
            pai.valor.clear(); // a parent shows its name only
        }
        // The entries of the stack keep their strings' room for the next element at their depth.
        if (abertos_ == pilha_.size())
            pilha_.emplace_back();
        Aberto &novo = pilha_[abertos_++];
        novo.item = std::int32_t(arvore_.nos_.size());
        novo.nome.clear();
        novo.atributos.clear();
        novo.valor.clear();
        novo.temElementos = false;
        arvore_.nos_.push_back(no);
        AcrescentarUtf8(novo.nome, leitor.qualifiedName());
        // Namespace declarations are attributes too; the reader keeps them apart, and they
        // come first in practice.
        const QXmlStreamNamespaceDeclarations espacos = leitor.namespaceDeclarations();
        const QXmlStreamAttributes atributos = leitor.attributes();
        const auto atributo = [&novo](QStringView nome, QStringView valor) {
            AcrescentarUtf8(novo.atributos, nome);
            novo.atributos += "=\"";
            AcrescentarUtf8(novo.atributos, valor);
            novo.atributos += '"';
        };
        if (!espacos.isEmpty() || !atributos.isEmpty()) {
            novo.atributos = "     [ ";
            for (const QXmlStreamNamespaceDeclaration &d : espacos)
                atributo(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                              : QStringLiteral("xmlns:") + d.prefix().toString(),
                         d.namespaceUri());
            for (const QXmlStreamAttribute &a : atributos)
                atributo(a.qualifiedName(), a.value());
            novo.atributos += " ]";
        }
    }

    void fechar()
    {
        const Aberto &a = topo();
        ArvoreXml::No &no = arvore_.nos_[std::size_t(a.item)];
        std::string &textos = arvore_.textos_;
        no.inicio = textos.size();
        textos += a.nome;
        if (!a.temElementos) {
            textos += ": ";
            textos += a.valor;
        }
        textos += a.atributos;
        no.tamanho = textos.size() - no.inicio;
        no.tipo = a.temElementos ? ArvoreXml::Tipo::ComElementos : ArvoreXml::Tipo::Valor;
        --abertos_;
    }

    ArvoreXml &arvore_;
    std::vector<Aberto> pilha_;
    std::size_t abertos_ = 0; // the open elements are the first entries of pilha_
};

namespace {

// Builds arvore from a reading of the file at caminho, which ler does; on failure arvore
// holds the items read before the error.
template <typename Leitura>
void LerComArvore(ArvoreXml &arvore, const QString &caminho, const FuncaoProgresso &progresso, Leitura &&ler)
{
    arvore.limpar();
    MontadorArvoreXml montador(arvore);
    try {
        FluxoXml fluxo(caminho, progresso);
        fluxo.acompanhar([&montador, &leitor = fluxo.leitor()](QXmlStreamReader::TokenType tipo) {
            montador.receber(tipo, leitor);
        });
        ler(fluxo);
    } catch (...) {
        montador.concluir();
        throw;
    }
    montador.concluir();
}

} // namespace

void MontarArvoreXmlEntrada(ArvoreXml &arvore, const QString &caminho, const FuncaoProgresso &progresso)
{
    LerComArvore(arvore, caminho, progresso, [](FluxoXml &fluxo) {
        while (fluxo.proximo() != QXmlStreamReader::EndDocument) {
        }
    });
}

ResultadoXml CarregarXmlEntrada(ArvoreXml &arvore, GridDados &grade, const QString &caminho,
                                const FuncaoProgresso &progresso)
{
    ResultadoXml resultado;
    LerComArvore(arvore, caminho, progresso, [&](FluxoXml &fluxo) { resultado = CopiaXmlParaGrid(grade, fluxo); });
    return resultado;
}
