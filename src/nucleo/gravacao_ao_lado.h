#pragma once
// A file is written beside its target under a temporary name and takes the target's place
// only once complete, so that a failure, or a stop, leaves the previous file as it was.
// Every name goes to the system as its bytes: a folder or a file whose name is no UTF-8
// (nucleo/nome_em_bytes.h) is written under exactly its own bytes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>
#include <sys/types.h>

class CaminhoParaGravar {
public:
    // Makes the temporary beside destino: beside the file that a symbolic link at destino
    // points at, which is the one replaced (the link stays). erro() says why it could not.
    explicit CaminhoParaGravar(const QString &destino);
    ~CaminhoParaGravar(); // the temporary goes, unless concluir() put it in place
    CaminhoParaGravar(const CaminhoParaGravar &) = delete;
    CaminhoParaGravar &operator=(const CaminhoParaGravar &) = delete;

    bool criado() const { return !temporario_.isEmpty(); }
    // Why the temporary could not be made or put in place, in a few words ("a pasta não existe").
    const QString &erro() const { return erro_; }
    // The temporary's path, for libraries that open a file by its name.
    const QByteArray &temporario() const { return temporario_; }
    // The temporary, open for writing; whoever takes it closes it.
    int tomarDescritor();
    // Whether a file was at the target when the temporary was made.
    bool substitui() const { return existia_; }
    // Puts the temporary, whole on the disk, in the target's place, with the permissions of
    // the file it replaces. False (erro() says why) when it could not: the temporary is gone.
    bool concluir();
    void descartar();

private:
    QByteArray alvo_, temporario_;
    int descritor_ = -1;
    QString erro_;
    bool existia_ = false;
    mode_t modo_ = 0;
};

// The same for whoever writes through a QIODevice, as QSaveFile does: open() makes the
// temporary, commit() puts it in place, cancelWriting() or the destructor drop it.
class ArquivoParaGravar : public QFile {
    Q_OBJECT
public:
    explicit ArquivoParaGravar(const QString &destino, QObject *pai = nullptr);
    ~ArquivoParaGravar() override;
    bool open(OpenMode modo) override;
    bool commit();
    void cancelWriting();

private:
    QString destino_;
    std::unique_ptr<CaminhoParaGravar> caminho_;
};
