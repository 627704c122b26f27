<?php
// Calls getUser once per message with PHP's SoapClient and prints one JSON line per reply.
// Usage: php cliente_soap.php sem-wsdl ENDPOINT MENSAGEM...   |   php cliente_soap.php wsdl WSDL_URL MENSAGEM...
[$programa, $modo, $url] = $argv;
$opcoes = ['exceptions' => true, 'connection_timeout' => 10, 'cache_wsdl' => WSDL_CACHE_NONE];
$cliente = $modo === 'wsdl'
    ? new SoapClient($url, $opcoes)
    : new SoapClient(null, $opcoes + ['location' => $url, 'uri' => $url]);
foreach (array_slice($argv, 3) as $mensagem) {
    try {
        $resposta = $modo === 'wsdl'
            ? $cliente->getUser($mensagem)
            : $cliente->__soapCall('getUser', [new SoapParam($mensagem, 'dadosEnviados')]);
        echo json_encode(['resposta' => $resposta]), "\n";
    } catch (SoapFault $f) {
        echo json_encode(['falha' => $f->faultstring]), "\n";
    }
}
