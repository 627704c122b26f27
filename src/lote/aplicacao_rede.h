#pragma once
#include "lote/conta_lote.h"

#include <QCoreApplication>
#include <clocale>
#include <memory>
#include <string>

// The network client needs an application object, the other commands do not: one lives
// while the server is called, and the account to sign in with is asked when first needed. Qt sets the C library's locale from the environment when it
// starts; the engine's own setting is put back, so the output does not depend on it.
class AplicacaoRede {
public:
    AplicacaoRede()
    {
        InstalarContaDoLote();
        if (QCoreApplication::instance())
            return;
        localeC_ = std::setlocale(LC_ALL, nullptr);
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        std::setlocale(LC_ALL, localeC_.c_str());
    }

private:
    int argc_ = 1;
    char nome_[16] = "plandora-lote";
    char *argv_[2] = {nome_, nullptr};
    std::string localeC_;
    std::unique_ptr<QCoreApplication> app_;
};
