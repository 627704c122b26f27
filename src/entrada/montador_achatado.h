#pragma once
// The table that the nested readings of XML and JSON fill, record by record, straight
// into the grid. A column is known by its key: the path below the record, each step
// followed by the number of its occurrence among its like ("dup" kMarcaIndice "2"
// kFimIndice "/vDup"). Only at the end are the names written, and an occurrence number
// stays in a name only where some record had a second occurrence of the same thing.

#include "entrada/registros_aninhados.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class MontadorAchatado {
public:
    static constexpr char kMarcaIndice = '\x1F';
    static constexpr char kFimIndice = '\x1E';

    MontadorAchatado(GridDados &grade, const RegistrosAninhados &opcoes);

    const QStringList &passosRegistro() const { return passosRegistro_; }
    int quantosLevados() const { return int(levados_.size()); }
    const QStringList &passosLevado(int i) const { return levados_[std::size_t(i)].passos; }
    // How many leading steps carried path i shares with the record path: its value is
    // forgotten when the element (or object) that far down the record's path ends.
    int escopoLevado(int i) const { return levados_[std::size_t(i)].escopo; }

    // A new file begins: carried values are forgotten.
    void iniciarArquivo(const QString &nome);
    void definirLevado(int i, std::string_view valor);
    void esquecerLevado(int i) { levados_[std::size_t(i)].temValor = false; }

    void iniciarRegistro();
    // A value of the record under chave; a second value of the same key in one record is
    // joined to the first with separador.
    void valor(const std::string &chave, std::string_view texto, std::string_view separador = {});
    // A key seen without a value (JSON null, an empty array): its column exists.
    void semValor(const std::string &chave) { coluna(chave); }
    void terminarRegistro();
    // A repeated child beyond kMaximoRepeticoesAninhadas was left out.
    void omitirRepeticao() { ++repeticoesOmitidas_; }

    // Names the columns and sets the counts; checks that every path occurred. Returns the
    // notices for the user.
    QStringList concluir();

private:
    struct Levado {
        QStringList passos;
        int escopo = 0;
        std::string valor;
        bool temValor = false;
        bool visto = false;
    };

    int coluna(const std::string &chave);
    // Drops the columns that never held a value and only stand for a group that has
    // columns of its own (a JSON null where other records have an object).
    void descartarGruposVazios();
    QString nomeDaChave(const std::string &chave, const std::unordered_map<std::string, bool> &repetidos) const;

    GridDados &grade_;
    QString textoRegistro_;
    QStringList passosRegistro_;
    std::vector<Levado> levados_;
    bool nomeDoArquivo_;
    std::string arquivo_;
    int fixas_; // columns before the record's own: the file name and the carried fields

    std::unordered_map<std::string, int> colunas_;
    std::vector<std::string> chaves_;
    std::vector<std::uint32_t> carimbos_; // per column, the last record that wrote it (0: none)
    int linha_ = 1;
    int arquivos_ = 0;
    std::int64_t registros_ = 0;
    std::int64_t repeticoesOmitidas_ = 0;
    std::string juncao_;
};

// Appends the occurrence mark of indice to chave.
void AcrescentarIndice(std::string &chave, int indice);

class TextoArquivo;

// The records of the XML file at caminho, and of a JSON text, into montador. Throw
// ErroEntrada when the document is not well formed.
void AchatarXml(MontadorAchatado &montador, const QString &caminho, const FuncaoProgresso &progresso);
void AchatarJson(MontadorAchatado &montador, const TextoArquivo &texto, const FuncaoProgresso &progresso);
