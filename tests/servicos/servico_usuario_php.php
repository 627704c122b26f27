<?php
// A user service for the client's tests, run by "php -S" as its router script: PHP's own
// SoapServer, without WSDL, whose uri is the endpoint. Each call is recorded as one JSON
// line in $REGISTRO (the text received, the SOAPAction, the Content-Type and the
// whole request); the reply comes from the JSON table in $RESPOSTAS, keyed by the
// text received, "*" for any other. A reply "FALHA:texto" answers a SOAP fault with that
// text, "ESPERA:n" sleeps n seconds first. A GET of a .wsdl path gives a WSDL document
// that points at the endpoint; any other path is not found.

$caminho = parse_url($_SERVER['REQUEST_URI'], PHP_URL_PATH);
$endpoint = 'http://' . $_SERVER['HTTP_HOST'] . '/vorazuru/multi/plandora/serverUsuario.php';

if ($_SERVER['REQUEST_METHOD'] === 'GET' && substr($caminho, -5) === '.wsdl') {
    header('Content-Type: text/xml; charset=utf-8');
    echo '<?xml version="1.0"?><definitions xmlns="http://schemas.xmlsoap.org/wsdl/"'
        . ' xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" name="ServiceService">'
        . '<service name="OutroService"><port name="UserFacadePortType"><soap:address location="http://127.0.0.1:1/errado"/></port></service>'
        . '<service name="ServiceService"><port name="UserFacadePortType">'
        . '<soap:address location="' . htmlspecialchars($endpoint) . '"/></port></service></definitions>';
    return true;
}

if ($caminho !== '/vorazuru/multi/plandora/serverUsuario.php') {
    http_response_code(404);
    echo 'Not Found';
    return true;
}

$corpo = file_get_contents('php://input');

function getUser($dadosEnviados)
{
    global $corpo;
    file_put_contents(getenv('REGISTRO'), json_encode([
        'dados' => $dadosEnviados,
        'acao' => $_SERVER['HTTP_SOAPACTION'] ?? null,
        'tipo' => $_SERVER['CONTENT_TYPE'] ?? null,
        'corpo' => $corpo,
    ]) . "\n", FILE_APPEND | LOCK_EX);
    $tabela = json_decode(file_get_contents(getenv('RESPOSTAS')), true);
    $resposta = array_key_exists($dadosEnviados, $tabela) ? $tabela[$dadosEnviados] : $tabela['*'];
    if (strncmp($resposta, 'FALHA:', 6) === 0)
        throw new SoapFault('Server', substr($resposta, 6));
    if (strncmp($resposta, 'ESPERA:', 7) === 0) {
        sleep((int)substr($resposta, 7));
        return 'OK';
    }
    return $resposta;
}

$servidor = new SoapServer(null, ['uri' => $endpoint]);
$servidor->addFunction('getUser');
$servidor->handle($corpo);
return true;
