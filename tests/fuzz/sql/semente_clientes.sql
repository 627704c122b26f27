insert into clientes (id, nome, cidade) values (1, 'Ana', 'Rio');
insert into clientes (id, nome, cidade) values (2, 'Rui', 'Belo Horizonte');
INSERT INTO clientes (id, nome, cidade) VALUES (3, 'Eva', 0);
