'use strict';
// The page of Vexo Plandora for those who send files. Every text that comes from the
// server or from a user is put on the page with textContent, never as markup.

const estado = { email: '', csrf: '', limiteUpload: 0, validadeSessao: 0, tempoLimite: 0, templates: [],
                 codigo: '' };
const paginasComSessao = ['templates', 'enviar', 'arquivos', 'senha'];

function el(id) { return document.getElementById(id); }

function avisar(texto, tipo) {
    const aviso = el('aviso');
    aviso.textContent = texto || '';
    aviso.className = tipo || '';
    aviso.setAttribute('role', tipo === 'erro' ? 'alert' : 'status');
    aviso.hidden = !texto;
}

function tamanho(bytes) {
    const n = Number(bytes);
    if (n < 1024) return n.toLocaleString('pt-BR') + ' bytes';
    if (n < 1024 * 1024) return (n / 1024).toLocaleString('pt-BR', { maximumFractionDigits: 1 }) + ' KB';
    return (n / (1024 * 1024)).toLocaleString('pt-BR', { maximumFractionDigits: 1 }) + ' MB';
}

function momento(segundos) {
    return segundos ? new Date(segundos * 1000).toLocaleString('pt-BR') : '—';
}

function celula(linha, texto, rotulo) {
    const td = document.createElement('td');
    td.textContent = texto;
    if (rotulo) td.setAttribute('data-rotulo', rotulo);
    linha.appendChild(td);
    return td;
}

function linkBaixar(nome, rotulo) {
    const a = document.createElement('a');
    a.className = 'botao';
    a.href = '/api/baixar?nome=' + encodeURIComponent(nome);
    a.setAttribute('download', nome);
    a.textContent = rotulo;
    return a;
}

// A JSON call; state-changing ones carry the anti-forgery token.
async function api(caminho, dados) {
    const opcoes = { method: dados === undefined ? 'GET' : 'POST', credentials: 'same-origin', headers: {} };
    if (dados !== undefined) {
        opcoes.headers['Content-Type'] = 'application/json';
        opcoes.headers['X-CSRF-Token'] = estado.csrf;
        opcoes.body = JSON.stringify(dados);
    }
    let resposta;
    try {
        resposta = await fetch(caminho, opcoes);
    } catch (e) {
        return { ok: false, status: 0, erro: 'O servidor não respondeu. Confira a conexão e tente de novo.' };
    }
    let corpo;
    try {
        corpo = await resposta.json();
    } catch (e) {
        corpo = { ok: false, erro: 'Resposta inesperada do servidor (HTTP ' + resposta.status + ').' };
    }
    corpo.status = resposta.status;
    if (resposta.status === 401 && estado.email) sessaoPerdida(corpo.erro);
    return corpo;
}

function avisarResposta(r) {
    avisar(r.ok ? r.mensagem : r.erro, r.ok ? 'sucesso' : 'erro');
}

// Forgets the session on this page and shows Entrar with the message.
function voltarParaEntrar(texto, tipo) {
    estado.email = '';
    estado.csrf = '';
    el('menu').hidden = true;
    location.hash = '#entrar';
    mostrar('entrar');
    avisar(texto, tipo);
}

function sessaoPerdida(texto) {
    voltarParaEntrar(texto || 'Sessão encerrada: entre de novo.', 'erro');
}

function abrirSessao(dados) {
    estado.email = dados.email;
    estado.csrf = dados.csrf;
    estado.limiteUpload = dados.limiteUpload;
    estado.validadeSessao = dados.validadeSessao;
    estado.tempoLimite = dados.tempoLimite;
    el('quem').textContent = dados.email;
    el('menu').hidden = false;
    el('limites').textContent = 'Arquivos de até ' + tamanho(dados.limiteUpload) + '. Uma conexão parada por mais de '
        + dados.tempoLimite + ' segundos é encerrada pelo servidor; a sessão termina após '
        + Math.round(dados.validadeSessao / 3600) + ' hora(s) sem uso.';
}

function mostrar(nome) {
    // A message belongs to the page it was given on.
    if (el('pagina-' + nome).hidden) avisar('');
    for (const s of document.querySelectorAll('.pagina')) s.hidden = s.id !== 'pagina-' + nome;
    for (const a of document.querySelectorAll('#menu a'))
        if (a.getAttribute('href') === '#' + nome) a.setAttribute('aria-current', 'page');
        else a.removeAttribute('aria-current');
    const titulo = document.querySelector('#pagina-' + nome + ' h1');
    if (titulo) titulo.focus();
}

async function irPara() {
    let nome = location.hash.slice(1) || 'templates';
    if (nome.startsWith('redefinir=')) {
        // The code leaves the address bar at once: it is a secret.
        estado.codigo = nome.slice('redefinir='.length);
        history.replaceState(null, '', '#redefinir');
        nome = 'redefinir';
    }
    if (!el('pagina-' + nome)) nome = 'templates';
    if (paginasComSessao.includes(nome) && !estado.email) nome = 'entrar';
    if (nome === 'entrar' && estado.email) nome = 'templates';
    mostrar(nome);
    if (nome === 'templates' || nome === 'enviar') await carregarTemplates();
    if (nome === 'arquivos') await carregarArquivos();
}

// --- Entrar, Cadastrar, Reenviar, Sair --------------------------------------------------

function credenciaisDigitadas() {
    return { email: el('entrar-email').value, senha: el('entrar-senha').value };
}

el('form-entrar').addEventListener('submit', async (evento) => {
    evento.preventDefault();
    avisar('Entrando…');
    const r = await api('/api/entrar', credenciaisDigitadas());
    if (!r.ok) {
        avisar(r.erro + (r.inativa ? ' Se o e-mail não chegou, use "Reenviar e-mail de ativação".' : ''), 'erro');
        return;
    }
    el('entrar-senha').value = '';
    abrirSessao(r);
    avisar('');
    if (location.hash === '#templates') await irPara(); else location.hash = '#templates';
});

for (const [botao, caminho] of [['cadastrar', '/api/cadastrar'], ['reenviar', '/api/reenviar']]) {
    el(botao).addEventListener('click', async () => {
        const r = await api(caminho, credenciaisDigitadas());
        avisarResposta(r);
    });
}

el('sair').addEventListener('click', async () => {
    const r = await api('/api/sair', {});
    voltarParaEntrar(r.ok ? r.mensagem : r.erro, r.ok ? 'sucesso' : 'erro');
});

// --- Esqueci minha senha, nova senha, Trocar senha --------------------------------------------

el('form-esqueci').addEventListener('submit', async (evento) => {
    evento.preventDefault();
    const r = await api('/api/esqueci', { email: el('esqueci-email').value });
    avisarResposta(r);
});

function senhasIguais(a, b) {
    if (!el(a).value) { avisar('Digite a nova senha.', 'erro'); return false; }
    if (el(a).value !== el(b).value) { avisar('As duas senhas digitadas não são iguais.', 'erro'); return false; }
    return true;
}

el('form-redefinir').addEventListener('submit', async (evento) => {
    evento.preventDefault();
    if (!senhasIguais('redefinir-senha', 'redefinir-confirmar')) return;
    const r = await api('/api/redefinir', { codigo: estado.codigo, senha: el('redefinir-senha').value });
    el('redefinir-senha').value = el('redefinir-confirmar').value = '';
    if (r.ok) voltarParaEntrar(r.mensagem, 'sucesso');
    else avisar(r.erro, 'erro');
});

el('form-senha').addEventListener('submit', async (evento) => {
    evento.preventDefault();
    if (!senhasIguais('senha-nova', 'senha-confirmar')) return;
    const r = await api('/api/trocar', { atual: el('senha-atual').value, nova: el('senha-nova').value });
    for (const id of ['senha-atual', 'senha-nova', 'senha-confirmar']) el(id).value = '';
    avisarResposta(r);
});

// --- Templates -----------------------------------------------------------------------

async function carregarTemplates() {
    const r = await api('/api/templates');
    if (!r.ok) { avisar(r.erro, 'erro'); return; }
    estado.templates = r.templates;
    desenharTemplates();
    const escolha = el('enviar-template');
    const anterior = escolha.value;
    escolha.replaceChildren();
    const vazio = document.createElement('option');
    vazio.value = '';
    vazio.textContent = 'Escolha um template';
    escolha.appendChild(vazio);
    for (const t of r.templates) {
        const opcao = document.createElement('option');
        opcao.value = String(t.id);
        opcao.textContent = (t.nome || '(sem nome)') + ' — ' + (t.saida || '?');
        escolha.appendChild(opcao);
    }
    escolha.value = anterior;
}

function desenharTemplates() {
    const filtro = el('filtro').value.trim().toLocaleLowerCase('pt-BR');
    const corpo = document.querySelector('#tabela-templates tbody');
    corpo.replaceChildren();
    let mostrados = 0;
    for (const t of estado.templates) {
        const texto = ((t.nome || '') + ' ' + (t.dono || '')).toLocaleLowerCase('pt-BR');
        if (filtro && !texto.includes(filtro)) continue;
        const linha = document.createElement('tr');
        celula(linha, t.nome || '(sem nome)', 'Nome');
        celula(linha, t.dono || 'sem dono', 'Dono');
        celula(linha, momento(t.alterado), 'Última alteração');
        celula(linha, t.saida || '?', 'Saída');
        const ver = document.createElement('button');
        ver.type = 'button';
        ver.textContent = 'Ver mapeamento';
        ver.setAttribute('aria-label', 'Ver mapeamento de ' + (t.nome || 'template sem nome'));
        ver.addEventListener('click', () => verTemplate(t.id, linha));
        celula(linha, '').appendChild(ver);
        corpo.appendChild(linha);
        ++mostrados;
    }
    el('sem-templates').hidden = mostrados > 0;
}

async function verTemplate(id, linha) {
    const r = await api('/api/template?id=' + encodeURIComponent(id));
    if (!r.ok) { avisar(r.erro, 'erro'); return; }
    for (const l of document.querySelectorAll('#tabela-templates tr')) l.classList.remove('escolhido');
    linha.classList.add('escolhido');
    el('detalhe-titulo').textContent = 'Mapeamento de ' + (r.nome || '(sem nome)');
    el('detalhe-formatos').textContent = 'Entrada ' + (r.entrada || '?') + ', saída ' + (r.saida || '?')
        + ': cada linha é um campo do resultado, na ordem.';
    const corpo = document.querySelector('#tabela-mapeamento tbody');
    corpo.replaceChildren();
    for (const [campo, nome, mascara, saida] of r.campos) {
        const l = document.createElement('tr');
        celula(l, campo === '[NOVO]' ? 'novo campo' : campo, 'Campo');
        celula(l, nome, 'Novo nome');
        celula(l, mascara, 'Máscara');
        celula(l, saida, 'Saída');
        corpo.appendChild(l);
    }
    el('usar-template').dataset.id = String(id);
    el('detalhe').hidden = false;
    el('detalhe-titulo').focus();
}

el('filtro').addEventListener('input', desenharTemplates);
el('usar-template').addEventListener('click', () => {
    el('enviar-template').value = el('usar-template').dataset.id;
    location.hash = '#enviar';
});

// --- Enviar arquivo ------------------------------------------------------------------

const soltar = el('soltar');
soltar.addEventListener('dragover', (e) => { e.preventDefault(); soltar.classList.add('sobre'); });
soltar.addEventListener('dragleave', () => soltar.classList.remove('sobre'));
soltar.addEventListener('drop', (e) => {
    e.preventDefault();
    soltar.classList.remove('sobre');
    if (e.dataTransfer.files.length) el('enviar-arquivo').files = e.dataTransfer.files;
});

el('form-enviar').addEventListener('submit', (evento) => {
    evento.preventDefault();
    const id = el('enviar-template').value;
    const arquivo = el('enviar-arquivo').files[0];
    el('resultado').hidden = true;
    if (!id) { avisar('Escolha um template.', 'erro'); return; }
    if (!arquivo) { avisar('Escolha o arquivo a enviar.', 'erro'); return; }
    if (arquivo.size > estado.limiteUpload) {
        avisar('Arquivo grande demais: o limite é de ' + tamanho(estado.limiteUpload) + '.', 'erro');
        return;
    }
    avisar('');
    const progresso = el('progresso');
    const situacao = el('estado-envio');
    progresso.value = 0;
    situacao.textContent = 'Enviando: 0%';
    el('andamento').hidden = false;
    el('botao-enviar').disabled = true;
    const pedido = new XMLHttpRequest();
    pedido.open('POST', '/api/enviar?template=' + encodeURIComponent(id) + '&nome=' + encodeURIComponent(arquivo.name));
    pedido.setRequestHeader('Content-Type', 'application/octet-stream');
    pedido.setRequestHeader('X-CSRF-Token', estado.csrf);
    pedido.upload.addEventListener('progress', (e) => {
        if (!e.lengthComputable) return;
        progresso.value = Math.round(e.loaded / e.total * 100);
        situacao.textContent = 'Enviando: ' + progresso.value + '%';
    });
    pedido.upload.addEventListener('load', () => {
        progresso.removeAttribute('value');
        situacao.textContent = 'Processando no servidor…';
    });
    const terminar = (texto) => {
        el('andamento').hidden = true;
        el('botao-enviar').disabled = false;
        if (texto) avisar(texto, 'erro');
    };
    pedido.addEventListener('error', () => terminar('O envio falhou: o servidor não respondeu ou recusou o arquivo.'));
    pedido.addEventListener('load', () => {
        let r;
        try { r = JSON.parse(pedido.responseText); } catch (e) { r = { ok: false, erro: 'Resposta inesperada do servidor (HTTP ' + pedido.status + ').' }; }
        if (pedido.status === 401) { terminar(); sessaoPerdida(r.erro); return; }
        if (!r.ok) { terminar(r.erro); return; }
        terminar();
        el('resultado-texto').textContent = r.mensagem;
        el('resultado-tamanho').textContent = 'Tamanho do resultado: ' + tamanho(r.resultado.tamanho) + '.';
        el('baixar-resultado').href = '/api/baixar?nome=' + encodeURIComponent(r.resultado.nome);
        el('baixar-resultado').setAttribute('download', r.resultado.baixarComo);
        el('resultado').hidden = false;
        avisar('Arquivo processado.', 'sucesso');
    });
    pedido.send(arquivo);
});

// --- Meus arquivos -------------------------------------------------------------------

async function carregarArquivos() {
    const r = await api('/api/arquivos');
    if (!r.ok) { avisar(r.erro, 'erro'); return; }
    const corpo = document.querySelector('#tabela-arquivos tbody');
    corpo.replaceChildren();
    for (const a of r.arquivos) {
        const linha = document.createElement('tr');
        celula(linha, a.nome, 'Nome');
        celula(linha, tamanho(a.tamanho), 'Tamanho');
        celula(linha, momento(a.momento), 'Data');
        const acoes = celula(linha, '');
        acoes.appendChild(linkBaixar(a.nome, 'Baixar'));
        const remover = document.createElement('button');
        remover.type = 'button';
        remover.textContent = 'Remover';
        remover.setAttribute('aria-label', 'Remover ' + a.nome);
        // A second press confirms: nothing is removed by a stray click.
        remover.addEventListener('click', async () => {
            if (remover.dataset.confirmar !== 'sim') {
                remover.dataset.confirmar = 'sim';
                remover.textContent = 'Confirmar remoção';
                return;
            }
            const resposta = await api('/api/remover', { nome: a.nome });
            avisarResposta(resposta);
            if (resposta.ok) await carregarArquivos();
        });
        acoes.appendChild(remover);
        corpo.appendChild(linha);
    }
    el('sem-arquivos').hidden = r.arquivos.length > 0;
}

// --- Start ---------------------------------------------------------------------------

window.addEventListener('hashchange', irPara);
(async () => {
    const r = await api('/api/sessao');
    if (r.ok) abrirSessao(r);
    await irPara();
})();
