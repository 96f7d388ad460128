-- Database objects of the production-accounting client.
--
-- Run by psql as the database owner (role sys) into an empty database, with
-- ON_ERROR_STOP. Creates the accounting schema accounts_dep, the shared ERP
-- reference objects it reads (and partly writes), the domain types that the
-- statements cast to, the reserved rows and the indexes for factory-scale data.
--
-- Conventions kept throughout:
--   * keys of ERP tables are numeric(15,0); keys of accounting tables are integer;
--   * every s_code holds the decimal text of an integer, because statements cast
--     it with s_code::integer, s_code::t_integer and s_code::t_id;
--   * flags named b_* are integers 0/1, not booleans;
--   * sequences of tables with reserved rows start at 10000, well above the
--     reserved ids 7777..7784.

\set ON_ERROR_STOP on
SET client_min_messages = warning;

BEGIN;

-- Quoted dates in statements are day first ('05.03.2024'), and the sheet
-- statements with correlated sub-selects run much faster without JIT.
-- createdb.sh sets both already; repeating it here covers databases made
-- another way. A database cloned from a template does NOT inherit these.
DO $$
BEGIN
  EXECUTE format('ALTER DATABASE %I SET datestyle = %L', current_database(), 'ISO, DMY');
  EXECUTE format('ALTER DATABASE %I SET jit = off', current_database());
END $$;
SET datestyle = 'ISO, DMY';

------------------------------------------------------------------------------
-- Domain types of the ERP database, found without a schema prefix.
------------------------------------------------------------------------------
CREATE DOMAIN public.t_id      AS numeric(15,0);   -- identifiers
CREATE DOMAIN public.t_integer AS integer;
CREATE DOMAIN public.t_money   AS numeric(15,2);   -- amounts of money

CREATE SCHEMA accounts_dep;
CREATE SCHEMA cmn_contractor;
CREATE SCHEMA cmn_classifier;
CREATE SCHEMA cmn_gds_and_srv;
CREATE SCHEMA cmn_department;
CREATE SCHEMA hrms_staffpos;
CREATE SCHEMA adm_role;

------------------------------------------------------------------------------
-- cmn_classifier.item: the enterprise classifier; nomenclature groups are the
-- items of level 2. The program inserts groups with only s_caption and
-- b_excluded; the defaults and the trigger fill in the rest.
------------------------------------------------------------------------------
CREATE SEQUENCE cmn_classifier.item_id_seq START 10000;

CREATE TABLE cmn_classifier.item (
  id              numeric(15,0) NOT NULL DEFAULT nextval('cmn_classifier.item_id_seq'),
  id_classifier   numeric(15,0) NOT NULL DEFAULT 1,   -- 1 = nomenclature classifier
  id_level        integer       NOT NULL DEFAULT 2,   -- new items are groups
  id_parent       numeric(15,0)          DEFAULT 1,   -- the classifier's root item
  s_code          varchar(50)   NOT NULL,
  s_caption       varchar(254)  NOT NULL DEFAULT '',
  s_description   varchar(254)  NOT NULL DEFAULT '',
  d_excluded_date date,
  b_excluded      integer       NOT NULL DEFAULT 0,
  CONSTRAINT item_pkey PRIMARY KEY (id),
  CONSTRAINT item_parent_fk FOREIGN KEY (id_parent) REFERENCES cmn_classifier.item (id),
  CONSTRAINT item_s_code_int CHECK (s_code ~ '^-?[0-9]{1,15}$'),
  CONSTRAINT item_b_excluded_01 CHECK (b_excluded IN (0, 1))
);
ALTER SEQUENCE cmn_classifier.item_id_seq OWNED BY cmn_classifier.item.id;
CREATE INDEX item_level_caption ON cmn_classifier.item (id_level, s_caption);

-- Fills what the program's insert leaves out (also when written as NULL) and
-- keeps the exclusion date in step with the flag.
CREATE FUNCTION cmn_classifier.item_fill() RETURNS trigger
  LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.id            := coalesce(NEW.id, nextval('cmn_classifier.item_id_seq'));
    NEW.id_classifier := coalesce(NEW.id_classifier, 1);
    NEW.id_level      := coalesce(NEW.id_level, 2);
    IF NEW.id_parent IS NULL AND NEW.id_level > 1 THEN
      NEW.id_parent := 1;
    END IF;
    NEW.s_caption     := coalesce(NEW.s_caption, '');
    NEW.s_description := coalesce(NEW.s_description, '');
    NEW.b_excluded    := coalesce(NEW.b_excluded, 0);
  END IF;
  NEW.s_code := coalesce(NEW.s_code, NEW.id::text);
  IF NEW.b_excluded = 1 AND NEW.d_excluded_date IS NULL THEN
    NEW.d_excluded_date := current_date;
  ELSIF NEW.b_excluded = 0 THEN
    NEW.d_excluded_date := NULL;
  END IF;
  RETURN NEW;
END $$;

CREATE TRIGGER item_fill BEFORE INSERT OR UPDATE ON cmn_classifier.item
  FOR EACH ROW EXECUTE FUNCTION cmn_classifier.item_fill();

------------------------------------------------------------------------------
-- cmn_gds_and_srv.gds_and_srv: goods and services; the products of the
-- accounting department are written here and read through accounts_dep.izdel.
------------------------------------------------------------------------------
CREATE SEQUENCE cmn_gds_and_srv.gds_and_srv_id_seq START 10000;

CREATE TABLE cmn_gds_and_srv.gds_and_srv (
  id            numeric(15,0) NOT NULL DEFAULT nextval('cmn_gds_and_srv.gds_and_srv_id_seq'),
  s_caption     varchar(254)  NOT NULL,            -- the product's brand
  s_description varchar(254)  NOT NULL DEFAULT '',
  id_msm_bs     numeric(15,0),                     -- base unit of measure
  massa         numeric,                           -- boxes per piece ("Коробки")
  id_class_item numeric(15,0),                     -- nomenclature group
  CONSTRAINT gds_and_srv_pkey PRIMARY KEY (id),
  -- a group is deleted only after the program found no products in it
  CONSTRAINT gds_and_srv_item_fk FOREIGN KEY (id_class_item)
    REFERENCES cmn_classifier.item (id)
);
ALTER SEQUENCE cmn_gds_and_srv.gds_and_srv_id_seq OWNED BY cmn_gds_and_srv.gds_and_srv.id;
CREATE INDEX gds_and_srv_class_item ON cmn_gds_and_srv.gds_and_srv (id_class_item);

------------------------------------------------------------------------------
-- Read-only lookups of the worker card.
------------------------------------------------------------------------------
CREATE TABLE cmn_department.department (
  id            numeric(15,0) NOT NULL,
  id_branch     numeric(15,0),
  s_code        varchar(50)   NOT NULL,
  s_caption     varchar(254)  NOT NULL,
  s_description varchar(254)  NOT NULL DEFAULT '',
  id_parent     numeric(15,0),
  CONSTRAINT department_pkey PRIMARY KEY (id),
  CONSTRAINT department_s_code_int CHECK (s_code ~ '^-?[0-9]{1,15}$')
);

CREATE TABLE hrms_staffpos.staffpos (
  id            numeric(15,0) NOT NULL,
  id_department numeric(15,0),
  s_code        varchar(50)   NOT NULL,
  s_caption     varchar(254)  NOT NULL,
  d_begin       date,
  d_end         date,
  s_description varchar(254)  NOT NULL DEFAULT '',
  CONSTRAINT staffpos_pkey PRIMARY KEY (id),
  CONSTRAINT staffpos_s_code_int CHECK (s_code ~ '^-?[0-9]{1,15}$')
);

CREATE TABLE adm_role.roles (
  id        numeric(15,0) NOT NULL,
  s_name    varchar(100)  NOT NULL,
  s_caption varchar(254)  NOT NULL,
  d_begin   date,
  d_end     date,
  b_active  integer       NOT NULL DEFAULT 1,
  CONSTRAINT roles_pkey PRIMARY KEY (id),
  CONSTRAINT roles_b_active_01 CHECK (b_active IN (0, 1))
);

------------------------------------------------------------------------------
-- cmn_contractor.person: the ERP's people. Rows of the workers are kept in
-- step with accounts_dep.person by triggers (same id, s_caption = fio,
-- s_code = the id's text). No column fio here: statements group by the alias
-- fio of s_caption.
------------------------------------------------------------------------------
CREATE TABLE cmn_contractor.person (
  id        numeric(15,0) NOT NULL,
  s_code    varchar(50)   NOT NULL,
  s_caption varchar(254)  NOT NULL,
  CONSTRAINT person_pkey PRIMARY KEY (id),
  -- read back with s_code::integer, so it must fit an integer
  CONSTRAINT person_s_code_int CHECK (s_code ~ '^-?[0-9]{1,9}$')
);
-- the journal joins entries by "w_id=person.id or s_code::t_id=w_id": with
-- this index beside the key the planner probes both per entry (BitmapOr)
-- instead of testing every pair
CREATE INDEX person_s_code_id ON cmn_contractor.person ((s_code::t_id));

------------------------------------------------------------------------------
-- accounts_dep: the accounting department's own tables.
------------------------------------------------------------------------------

-- Workers. id is assigned by the server and keys cmn_contractor.person too.
CREATE TABLE accounts_dep.person (
  id            serial       NOT NULL,
  fio           varchar(254) NOT NULL,
  s_staffpos_hl varchar(254) NOT NULL DEFAULT '',
  CONSTRAINT person_pkey PRIMARY KEY (id)
);

CREATE FUNCTION accounts_dep.person_sync() RETURNS trigger
  LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO cmn_contractor.person (id, s_code, s_caption)
    VALUES (NEW.id, NEW.id::text, NEW.fio);
  ELSIF TG_OP = 'UPDATE' THEN
    UPDATE cmn_contractor.person
       SET id = NEW.id, s_code = NEW.id::text, s_caption = NEW.fio
     WHERE id = OLD.id;
    IF NOT FOUND THEN
      INSERT INTO cmn_contractor.person (id, s_code, s_caption)
      VALUES (NEW.id, NEW.id::text, NEW.fio);
    END IF;
  ELSE
    DELETE FROM cmn_contractor.person WHERE id = OLD.id;
  END IF;
  RETURN NULL;
END $$;

CREATE TRIGGER person_sync AFTER INSERT OR UPDATE OR DELETE ON accounts_dep.person
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.person_sync();

-- Operation kinds. Names are unique without regard to letter case.
CREATE TABLE accounts_dep.vid_oper (
  id  serial      NOT NULL,
  vid varchar(50) NOT NULL,
  CONSTRAINT vid_oper_pkey PRIMARY KEY (id)
);
ALTER SEQUENCE accounts_dep.vid_oper_id_seq START 10000 RESTART;
CREATE UNIQUE INDEX vid_oper_vid_upper ON accounts_dep.vid_oper (upper(vid));

-- Operations: one kind of work on one product, as finished product (naimen 0)
-- or blank (1). No column cena here: the detailed worker report names the
-- entry's cena unqualified beside this table. No foreign key to the product:
-- products are numeric ERP rows, and the product's deletion may keep its
-- operations when the user declines to delete them.
CREATE TABLE accounts_dep.oper (
  id       serial   NOT NULL,
  vid      integer  NOT NULL,
  naimen   smallint NOT NULL DEFAULT 0,
  i_id     integer  NOT NULL,
  cena_new numeric(19,4) NOT NULL DEFAULT 0,
  CONSTRAINT oper_pkey PRIMARY KEY (id),
  CONSTRAINT oper_triple UNIQUE (vid, naimen, i_id),
  -- a kind still used by operations cannot be deleted (the journal would lose
  -- their entries, which are joined through the kind)
  CONSTRAINT oper_vid_fk FOREIGN KEY (vid) REFERENCES accounts_dep.vid_oper (id)
);
ALTER SEQUENCE accounts_dep.oper_id_seq START 10000 RESTART;
CREATE INDEX oper_i_id ON accounts_dep.oper (i_id);

-- Norm tiers of an operation; they go with their operation.
CREATE TABLE accounts_dep.norm (
  id    serial           NOT NULL,
  o_id  integer          NOT NULL,
  norma integer          DEFAULT 0,
  price double precision DEFAULT 0,
  prize integer          DEFAULT 0,
  CONSTRAINT norm_pkey PRIMARY KEY (id),
  CONSTRAINT norm_oper_fk FOREIGN KEY (o_id) REFERENCES accounts_dep.oper (id)
    ON DELETE CASCADE
);
ALTER SEQUENCE accounts_dep.norm_id_seq START 10000 RESTART;
CREATE INDEX norm_o_id ON accounts_dep.norm (o_id, norma);

-- Shift entries. No foreign keys: w_id holds a person's id or s_code, and the
-- program deletes products, operations and entries in its own order.
CREATE SEQUENCE accounts_dep.smena_id_seq;

CREATE TABLE accounts_dep.smena (
  id            integer          NOT NULL DEFAULT nextval('accounts_dep.smena_id_seq'),
  data          date             NOT NULL,
  smena         smallint         NOT NULL,
  w_id          integer          NOT NULL,
  i_id          integer          NOT NULL,
  o_id          integer          NOT NULL,
  cena          double precision NOT NULL DEFAULT 0,
  kol_vo        numeric          NOT NULL DEFAULT 0,
  brak          smallint         NOT NULL DEFAULT 0,
  color         integer          NOT NULL DEFAULT 0,
  "time"        integer          NOT NULL DEFAULT 0,
  vvod          timestamp        DEFAULT now(),
  ok            varchar(255)     NOT NULL DEFAULT 'no',
  prize         double precision DEFAULT 0,
  id_doc        numeric(15,0)    DEFAULT 0,
  id_doc_item   numeric(15,0)    DEFAULT 0,
  f_gds_qty_use double precision DEFAULT 0,
  id_gds_use    numeric(15,0)    DEFAULT 0,
  id_cons_use   numeric(15,0)    DEFAULT 0,
  CONSTRAINT smena_pkey PRIMARY KEY (id)
);
ALTER SEQUENCE accounts_dep.smena_id_seq OWNED BY accounts_dep.smena.id;
-- journal, day totals, period reports: by day (and shift)
CREATE INDEX smena_data_smena ON accounts_dep.smena (data, smena);
-- sheet sub-selects compare w_id with a numeric person id ("s.w_id=p.id"),
-- which the planner turns into (w_id)::numeric; a plain w_id index is unused
CREATE INDEX smena_w_id_num_data ON accounts_dep.smena (((w_id)::numeric), data);
-- integer comparisons with w_id (day totals, monthly average rate)
CREATE INDEX smena_w_id_data ON accounts_dep.smena (w_id, data);
-- product deletion counts and deletes the product's entries
CREATE INDEX smena_i_id ON accounts_dep.smena (i_id);

-- Monthly time-sheet rows: piecework rows (smena > 0, i_type 0) and rows of
-- hour records (smena 0, i_type = kind, i_night, id_nom). Both kinds are
-- inserted without the columns of the other family, hence the defaults.
CREATE TABLE accounts_dep.h_tabel (
  id      serial   NOT NULL,
  w_id    integer  NOT NULL,
  month   smallint NOT NULL,
  year    smallint NOT NULL,
  smena   smallint NOT NULL DEFAULT 0,
  i_type  integer  NOT NULL DEFAULT 0,
  i_night integer  NOT NULL DEFAULT 0,
  id_nom  integer,
  d1 smallint, d2 smallint, d3 smallint, d4 smallint, d5 smallint,
  d6 smallint, d7 smallint, d8 smallint, d9 smallint, d10 smallint,
  d11 smallint, d12 smallint, d13 smallint, d14 smallint, d15 smallint,
  d16 smallint, d17 smallint, d18 smallint, d19 smallint, d20 smallint,
  d21 smallint, d22 smallint, d23 smallint, d24 smallint, d25 smallint,
  d26 smallint, d27 smallint, d28 smallint, d29 smallint, d30 smallint,
  d31 smallint,
  CONSTRAINT h_tabel_pkey PRIMARY KEY (id)
);
-- One row per worker, month, family and key; also the index of every sheet
-- (year, month, w_id) and of the count-then-update lookups.
CREATE UNIQUE INDEX h_tabel_key ON accounts_dep.h_tabel
  (year, month, w_id, smena, i_type, i_night, id_nom) NULLS NOT DISTINCT;

-- Hour records of maintenance work (kinds 7777, 7782, 7783) and average
-- piecework (7778).
CREATE TABLE accounts_dep.fatigue (
  id        serial        NOT NULL,
  id_nom    numeric(15,0) NOT NULL,
  id_o      numeric(15,0) NOT NULL,
  id_p      numeric(15,0) NOT NULL,
  d_date    date          NOT NULL,
  i_mnth    integer,
  i_year    integer,
  i_smena   integer       DEFAULT 1,
  cnt       integer       NOT NULL DEFAULT 0,
  price     numeric(15,4) NOT NULL DEFAULT 0,   -- rate per hour, factors applied
  i_holiday integer       NOT NULL DEFAULT 0,
  i_night   integer       NOT NULL DEFAULT 0,
  CONSTRAINT fatigue_pkey PRIMARY KEY (id),
  -- a group is deleted only after the program found no hour records in it
  CONSTRAINT fatigue_item_fk FOREIGN KEY (id_nom) REFERENCES cmn_classifier.item (id)
);
-- per-worker sub-selects of the sheets and reports ("f.id_p=p.id" with a
-- period); the included columns let the report sub-selects (ten per row of
-- the detailed worker report) read the index alone
CREATE INDEX fatigue_id_p_d_date ON accounts_dep.fatigue (id_p, d_date)
  INCLUDE (id_o, i_night, id_nom, cnt, price);
-- a group's money of the month (sheet by groups), a group's usage count
CREATE INDEX fatigue_id_nom_d_date ON accounts_dep.fatigue (id_nom, d_date);
-- footers, whole-period totals, the salary sheet
CREATE INDEX fatigue_d_date ON accounts_dep.fatigue (d_date);
-- the monthly average-piecework rate updates one month's records of a kind
CREATE INDEX fatigue_month ON accounts_dep.fatigue (i_year, i_mnth, id_o);

-- Staging of the auxiliary workers of one entry, keyed by the entry id and by
-- the client that stages them (s_owner, new for every start of the program), so
-- that two editors never see, save or drop each other's rows. No foreign key:
-- staging rows live only while an editor is open.
CREATE TABLE accounts_dep.person_temp (
  id        serial  NOT NULL,
  id_smena  integer NOT NULL,
  id_person integer NOT NULL,
  f_count   numeric,            -- hourly amount
  f_time    numeric,            -- hours
  type      integer DEFAULT 1,
  s_owner   varchar(64),
  CONSTRAINT person_temp_pkey PRIMARY KEY (id)
);
CREATE INDEX person_temp_id_smena ON accounts_dep.person_temp (id_smena);

-- Composition of a painting, auxiliary or hanging pay calculation, keyed by
-- the worker whose pay is computed and by the client that gathers it (s_owner,
-- new for every start of the program), so that two foremen never see or drop
-- each other's items, also for the same worker. No foreign key: the rows live
-- only while the pay window is open.
CREATE TABLE accounts_dep.painting_temp (
  id      serial  NOT NULL,
  id_p    integer NOT NULL,     -- the worker whose pay is computed
  id_w    integer NOT NULL,     -- the worker whose output is included
  v_id    integer NOT NULL,     -- operation kind
  f_count numeric,              -- amount per hour
  f_time  numeric,              -- hours
  color   integer DEFAULT 0,
  s_owner varchar(64),
  CONSTRAINT painting_temp_pkey PRIMARY KEY (id)
);
CREATE INDEX painting_temp_id_p ON accounts_dep.painting_temp (id_p);

-- Program settings: newest build seen and the decimal separator. One row.
CREATE TABLE accounts_dep.ver (
  d     integer      NOT NULL DEFAULT 0,
  t     integer      NOT NULL DEFAULT 0,
  delim varchar(255) NOT NULL DEFAULT '.'
);
CREATE UNIQUE INDEX ver_one_row ON accounts_dep.ver ((true));

------------------------------------------------------------------------------
-- Views
------------------------------------------------------------------------------

-- Products as the program reads them. No s_code or s_caption columns here:
-- statements that join izdel name those of cmn_contractor.person and of
-- cmn_classifier.item unqualified.
CREATE VIEW accounts_dep.izdel AS
SELECT g.id,
       g.s_caption::varchar(254)     AS marka,
       i.s_caption::varchar(255)     AS nom,
       g.massa,
       g.id_class_item,
       g.id_class_item::integer      AS id_nom
  FROM cmn_gds_and_srv.gds_and_srv g
  LEFT JOIN cmn_classifier.item i ON i.id = g.id_class_item;

-- Money of the hour records per worker, nomenclature group and day.
CREATE VIEW accounts_dep.v_nom_f AS
SELECT f.id_p,
       f.id_nom,
       f.d_date,
       sum(f.cnt * f.price) AS f_sum
  FROM accounts_dep.fatigue f
 GROUP BY f.id_p, f.id_nom, f.d_date;

-- Piecework money of the shift entries per worker, nomenclature group of the
-- entry's product and day.
CREATE VIEW accounts_dep.v_nom_s AS
SELECT s.w_id::numeric(15,0)                    AS id_p,
       g.id_class_item                          AS id_nom,
       s.data                                   AS d_date,
       sum((s.kol_vo - s.brak) * s.cena::numeric) AS f_sum
  FROM accounts_dep.smena s
  JOIN cmn_gds_and_srv.gds_and_srv g ON g.id = s.i_id
 GROUP BY s.w_id, g.id_class_item, s.data;

------------------------------------------------------------------------------
-- Reserved rows
------------------------------------------------------------------------------

-- The classifier's root and the (excluded) group of the pseudo-products, so
-- that their operations appear in the price list; excluded groups are not
-- offered for new products or hour records.
INSERT INTO cmn_classifier.item (id, id_classifier, id_level, id_parent, s_code, s_caption, b_excluded)
VALUES (1, 1, 1, NULL, '1', 'Номенклатурные группы', 0),
       (2, 1, 2, 1,    '2', 'Служебные',            1);

-- Pseudo kinds, products and operations. 7777, 7782, 7783: maintenance work;
-- 7778: average piecework; 7779: auxiliary worker of a team entry;
-- 7780: painting operator's pay; 7781: auxiliary worker's pay; 7784: hanging.
INSERT INTO accounts_dep.vid_oper (id, vid) VALUES
  (7777, 'Хоз. работы'),
  (7778, 'Среднесдельная'),
  (7779, 'Подсобный рабочий (бригада)'),
  (7780, 'Оператор покраски'),
  (7781, 'Подсобный рабочий'),
  (7782, 'Хоз. работы 2'),
  (7783, 'Хоз. работы 3'),
  (7784, 'Навеска');

INSERT INTO cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa, id_class_item) VALUES
  (7777, 'Хоз. работы',       '', 6, 0, 2),
  (7778, 'Среднесдельная',    '', 6, 0, 2),
  (7780, 'Оператор покраски', '', 6, 0, 2),
  (7781, 'Подсобный рабочий', '', 6, 0, 2),
  (7782, 'Хоз. работы 2',     '', 6, 0, 2),
  (7783, 'Хоз. работы 3',     '', 6, 0, 2),
  (7784, 'Навеска',           '', 6, 0, 2);

-- Operation 7779 has no product of its own: its entries carry the product of
-- the main entry, so it hangs on the auxiliary worker's pseudo-product.
INSERT INTO accounts_dep.oper (id, vid, naimen, i_id, cena_new) VALUES
  (7777, 7777, 0, 7777, 0),
  (7778, 7778, 0, 7778, 0),
  (7779, 7779, 0, 7781, 0),
  (7780, 7780, 0, 7780, 0),
  (7781, 7781, 0, 7781, 0),
  (7782, 7782, 0, 7782, 0),
  (7783, 7783, 0, 7783, 0),
  (7784, 7784, 0, 7784, 0);

-- Hourly rates of the four kinds of hour records (the administrators set them
-- in the norm editor). The pay operations 7779..7784 have no norm row, so
-- they stay out of the price list and cannot be picked.
INSERT INTO accounts_dep.norm (id, o_id, norma, price, prize) VALUES
  (7777, 7777, 1, 0, 0),
  (7778, 7778, 1, 0, 0),
  (7782, 7782, 1, 0, 0),
  (7783, 7783, 1, 0, 0);

INSERT INTO accounts_dep.ver (d, t, delim) VALUES (0, 0, '.');

COMMIT;
