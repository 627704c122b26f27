"""Run by bench/eventos_memoria.sh: the event server's peak memory per step of the JSON
and raw forms, and the cost of a small upload beside large templates."""
import base64, json, os, subprocess, sys, tempfile, time, urllib.error, urllib.request
raiz, mib = sys.argv[1], int(sys.argv[2])
sys.path.insert(0, os.path.join(raiz, "tests", "servidor"))
from apoio import Servidor, autorizacao, pedir_dados, pedir_evento, sessao
lote = os.environ["PLANDORA_LOTE"]


def hwm(s):
    with open(f"/proc/{s.processo.pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmHWM")) // 1024


def zerar(s):
    with open(f"/proc/{s.processo.pid}/clear_refs", "w") as f:
        f.write("5")


def layout_de(conteudo):
    with tempfile.NamedTemporaryFile(suffix=".csv") as f:
        f.write(conteudo)
        f.flush()
        return subprocess.run([lote, "layout", f.name], capture_output=True, check=True).stdout.decode()


def inserir(s, nome, separador, layout, credenciais=None):
    st, r = pedir_dados(s, "aplicar", {"tabela": "template", "chave": "ID", "alteracoes": [{"tipo": "inserir", "valores": {
        "NOME": nome, "FORMATO_ENTRADA": "TEXT", "FORMATO_SAIDA": "SQL", "NOME_TABELA": "t", "SEPARADOR": separador,
        "DELIMITADOR": "1", "INSERIR_CAMPOS": "N", "CONFIGURACOES": layout}}]})
    assert st == 200, r
    return r["ids"][0]


def formas():
    pasta = tempfile.mkdtemp()
    csv = os.path.join(pasta, "e.csv")
    linha = b"1234567,Nome de um cliente qualquer,Rua das Flores 123,Sao Paulo\n"
    with open(csv, "wb") as f:
        f.write(b"id,nome,rua,cidade\n")
        f.write(linha * (mib * 1024 * 1024 // len(linha)))
    s = Servidor(opcoes=["--limite-upload", str(1024 ** 3)])

    def post(evento, corpo, cab):
        req = urllib.request.Request(f"{s.url_eventos}/eventos/{evento}", data=corpo, method="POST",
                                     headers={"Authorization": autorizacao(s.conta_padrao()), **cab})
        try:
            with urllib.request.urlopen(req, timeout=3600) as r:
                n = 0
                while b := r.read(1 << 20):
                    n += len(b)
                return r.status, n
        except urllib.error.HTTPError as e:
            return e.code, 0

    def passo(rotulo, *pedido):
        zerar(s)
        t = time.time()
        status, n = post(*pedido)
        print(f"{rotulo:48} HTTP {status}, pico do servidor {hwm(s):6} MiB, {time.time() - t:6.1f} s")

    try:
        layout = layout_de(b"id,nome,rua,cidade\n" + linha)
        ok, torto = inserir(s, "ok", "1", layout), inserir(s, "torto", "x", layout)
        with open(csv, "rb") as f:
            dados = f.read()
        corpo = json.dumps({"Arquivo": "e.csv", "IdTemplate": ok, "FileSend": base64.b64encode(dados).decode()}).encode()
        recusado = corpo.replace(b'"IdTemplate": %d' % ok, b'"IdTemplate": %d' % torto)
        print(f"arquivo de {mib} MiB, corpo JSON de {len(corpo) >> 20} MiB; servidor em repouso {hwm(s)} MiB "
              "(a verificação Argon2id de cada pedido com senha)")
        json_ = {"Content-Type": "application/json"}
        passo("envio JSON, decodificado e recusado", "SendReplicationFile", recusado, json_)
        del recusado
        passo("envio JSON + processamento + gravação", "SendReplicationFile", corpo, json_)
        del corpo
        pedido = json.dumps({"Arquivo": "e.csv"}).encode()
        passo("download JSON", "DownloadFile", pedido, json_)
        passo("download bruto", "DownloadFile", pedido, {**json_, "Accept": "application/octet-stream"})
        passo("envio bruto + processamento + gravação", f"SendReplicationFile?Arquivo=b.csv&IdTemplate={ok}", dados,
              {"Content-Type": "application/octet-stream"})
    finally:
        s.parar()
        subprocess.run(["rm", "-rf", pasta])


def templates_grandes():
    s = Servidor()
    try:
        entrada = b"id,nome\n" + b"".join(b"%d,nome %d\n" % (i, i) for i in range(20))
        layout = layout_de(entrada)
        grande = layout + ("\r\n" + "x" * 78) * (10 * 1024 * 1024 // 80)
        for i in range(10):
            inserir(s, f"grande{i}", "1", grande if i else layout)
        cab = {}
        pedir_evento(s, "FileList", {}, cabecalhos_resposta=cab)
        token = sessao(cab["X-Plandora-Sessao"])
        s.parar_processo()
        s = Servidor(pasta=s.pasta)  # a fresh process: its peak is this step's
        for rotulo, t in (("por ID", 1), ("por nome", "grande0")):
            zerar(s)
            t0 = time.time()
            for _ in range(5):
                st, r = pedir_evento(s, "SendReplicationFile", {"Arquivo": "a.csv", "IdTemplate": t,
                                                                 "FileSend": base64.b64encode(entrada).decode()}, token)
                assert st == 200, r
            print(f"envio de {len(entrada)} bytes {rotulo}, 9 templates de 10 MiB ao lado: "
                  f"{(time.time() - t0) / 5 * 1000:5.0f} ms por envio, pico do servidor {hwm(s)} MiB")
    finally:
        s.parar()


formas()
templates_grandes()
