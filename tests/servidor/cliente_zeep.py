"""Calls getUser through the WSDL with zeep; prints one JSON line per reply."""
import json
import sys

import zeep

cliente = zeep.Client(sys.argv[1], transport=zeep.Transport(timeout=10, operation_timeout=30))
for mensagem in sys.argv[2:]:
    try:
        print(json.dumps({"resposta": cliente.service.getUser(mensagem)}))
    except zeep.exceptions.Fault as f:
        print(json.dumps({"falha": f.message}))
