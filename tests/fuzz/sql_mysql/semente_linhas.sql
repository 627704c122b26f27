(1,'O\'Brien','x'),(2,'a\\','linha\nnova'),(3,NULL,'diz \"oi\"');
