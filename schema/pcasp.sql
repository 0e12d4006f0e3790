/*
  PCASP reference database (TCE_PCASP.FDB): per-state rules of the public-sector
  chart of accounts, read only by the module. Dialect 3, charset WIN1252; the
  CREATE DATABASE statement is added by the caller. Years are text because the
  lookups compare them with quoted values.
*/

CREATE TABLE ESTADOS_PCASP (
    UF                      VARCHAR(2) NOT NULL,
    UTILIZA_RECEITA_PADRAO  CHAR(1),
    UTILIZA_DESPESA_PADRAO  CHAR(1),
    UTILIZA_PLANO_PADRAO    CHAR(1),
    EXERC_INICIAL           VARCHAR(4),
    CONSTRAINT PK_ESTADOS_PCASP PRIMARY KEY (UF)
);

/* Accounting events of an expense class; the filters are SQL conditions in
   which a CONTA marker comment stands for the account column. */
CREATE TABLE TABCATEC (
    CATEC            VARCHAR(20) NOT NULL,
    UF               VARCHAR(2) NOT NULL,
    ANO              VARCHAR(4) NOT NULL,
    EMPENHO_DEBITO   VARCHAR(1000),
    EMPENHO_CREDITO  VARCHAR(1000),
    CONTA_VARIACAO   VARCHAR(20),
    CONTA_COMPETEN   VARCHAR(20),
    CONSTRAINT PK_TABCATEC PRIMARY KEY (CATEC, UF, ANO)
);

CREATE TABLE TABRECEITA (
    CODRE            VARCHAR(20) NOT NULL,
    UF               VARCHAR(2) NOT NULL,
    ANO              VARCHAR(4) NOT NULL,
    FILTRO_VARIACAO  VARCHAR(1000),
    FILTRO_COMPETEN  VARCHAR(1000),
    CONTA_VARIACAO   VARCHAR(20),
    CONTA_COMPETEN   VARCHAR(20),
    CONSTRAINT PK_TABRECEITA PRIMARY KEY (CODRE, UF, ANO)
);

/* Accounts of the accounting events, in order within an event (GRUPO). */
CREATE TABLE GRUPO (
    GRUPO    INTEGER NOT NULL,
    CONTA    VARCHAR(20) NOT NULL,
    D_C      CHAR(1),
    EVENTO   VARCHAR(20) NOT NULL,
    ANO      VARCHAR(4) NOT NULL,
    UF       VARCHAR(2) NOT NULL,
    CONSTRAINT PK_GRUPO PRIMARY KEY (EVENTO, ANO, UF, GRUPO, CONTA)
);
