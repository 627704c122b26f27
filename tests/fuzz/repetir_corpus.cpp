// Replays every stored input of a fuzz target (its seeds and every input that ever made it
// fail) through the target once, so the regular builds catch a fault coming back.
// Usage: corpus_ALVO PASTA...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho);

int main(int argc, char **argv)
{
    int entradas = 0;
    for (int i = 1; i < argc; ++i)
        for (const auto &item : std::filesystem::directory_iterator(argv[i])) {
            if (!item.is_regular_file())
                continue;
            std::ifstream arquivo(item.path(), std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            ++entradas;
        }
    std::printf("%d inputs replayed\n", entradas);
    return entradas > 0 ? 0 : 1;
}
