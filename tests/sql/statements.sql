-- Every statement the program sends, with its parameters and spliced values
-- replaced by literal values, run against a small fixture. A statement that
-- no longer matches the schema stops the run (psql ON_ERROR_STOP); a few
-- checks assert what the program relies on beyond "it runs".
--
-- The whole file is one transaction that is rolled back at the end, and each
-- group of writes sits in a savepoint of its own, so later groups see the
-- fixture unchanged and the database is left as it was found.
--
-- Literal conventions: date-time parameters are written as timestamps, date
-- parameters as dates; quoted day-first texts ('05.03.2024') rely on the
-- database's datestyle 'ISO, DMY', exactly as the program's statements do.

\set ON_ERROR_STOP on
\pset pager off
SET client_min_messages = warning;

BEGIN;

-- check(condition, message): raises when the condition is not true
CREATE FUNCTION pg_temp.check(ok boolean, msg text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  IF ok IS NOT TRUE THEN
    RAISE EXCEPTION 'check failed: %', msg;
  END IF;
END $$;

--------------------------------------------------------------------------------
-- Database settings the statements depend on
--------------------------------------------------------------------------------
SELECT pg_temp.check(current_setting('datestyle') LIKE '%DMY%',
                     'datestyle reads quoted dates day first');
SELECT pg_temp.check('05.03.2024'::date = DATE '2024-03-05', 'day-first date text');
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.ver) = 1
                     AND (SELECT delim FROM accounts_dep.ver) = '.', 'one version row');

--------------------------------------------------------------------------------
-- Fixture: four workers, one ERP person known to entries only by s_code,
-- two groups (and an excluded one), products, kinds, operations, norms,
-- entries of March 2024 (5 March is a Tuesday), hour records, sheet rows.
--------------------------------------------------------------------------------
INSERT INTO cmn_department.department (id, id_branch, s_code, s_caption, s_description, id_parent)
VALUES (1, 1, '1', 'Цех №1', '', NULL), (2, 1, '2', 'Цех №2', '', NULL);
INSERT INTO hrms_staffpos.staffpos (id, id_department, s_code, s_caption, d_begin, d_end, s_description)
VALUES (1, 1, '1', 'Сборщик', DATE '2020-01-01', NULL, '');
INSERT INTO adm_role.roles (id, s_name, s_caption, d_begin, d_end, b_active)
VALUES (1, 'foreman', 'Мастер', DATE '2020-01-01', NULL, 1);

INSERT INTO accounts_dep.person (id, fio, s_staffpos_hl) VALUES
  (101, 'Иванов И.И.', 'Цех №1'),
  (102, 'Петров П.П.', 'Цех №1'),
  (103, 'Сидоров С.С.', 'Цех №2'),
  (104, 'Орлов О.О.', 'Цех №2');
-- a person of the ERP whose entries carry his s_code, not his id
INSERT INTO cmn_contractor.person (id, s_code, s_caption) VALUES (900, '4242', 'Кузнецов К.К.');

INSERT INTO cmn_classifier.item (id, s_caption, b_excluded) VALUES
  (20001, 'Ящики', 0), (20002, 'Поддоны', 0), (20003, 'Архив', 1);

INSERT INTO cmn_gds_and_srv.gds_and_srv (id, s_caption, s_description, id_msm_bs, massa, id_class_item) VALUES
  (30001, 'ЯЩ-10', '', 6, 0.25, 20001),
  (30002, 'ПД-1',  '', 6, 1,    20002),
  (30003, 'ЯЩ-20', '', 6, 0.5,  20001);

INSERT INTO accounts_dep.vid_oper (id, vid) VALUES
  (40001, 'Сборка'), (40002, 'Покраска'), (40003, 'Упаковка');

INSERT INTO accounts_dep.oper (id, vid, naimen, i_id, cena_new) VALUES
  (50001, 40001, 0, 30001, 0),
  (50002, 40002, 0, 30001, 0),
  (50003, 40001, 1, 30002, 0),
  (50004, 40001, 0, 30003, 0);

INSERT INTO accounts_dep.norm (id, o_id, norma, price, prize) VALUES
  (60001, 50001, 100, 1.255, 0),
  (60002, 50001, 200, 1.5,   5),
  (60003, 50002, 100, 2,     0),
  (60004, 50003, 50,  3.6,   0),
  (60005, 50004, 10,  1,     0);

INSERT INTO accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, "time", vvod, ok) VALUES
  (900001, DATE '2024-03-05', 1, 101,  30001, 50001, 1.255, 10, 2, 0,    8, DATE '2024-03-05', 'no'),
  (900002, DATE '2024-03-05', 1, 102,  30001, 50002, 2,     50, 0, 3,    4, DATE '2024-03-05', 'ok'),
  (900003, DATE '2024-03-05', 1, 4242, 30002, 50003, 3.6,   10, 2, 0,    6, DATE '2024-03-05', 'да'),
  (900004, DATE '2024-03-05', 1, 103,  30001, 7779,  350,   1,  0, 0,    4, DATE '2024-03-05', 'no'),
  (900005, DATE '2024-03-05', 1, 103,  7780,  7780,  128,   1,  0, 7780, 8, DATE '2024-03-05', 'no'),
  (900006, DATE '2024-03-05', 2, 102,  7781,  7781,  70,    1,  0, 7781, 8, DATE '2024-03-05', 'no'),
  (900007, DATE '2024-03-05', 4, 101,  7784,  7784,  40,    1,  0, 7784, 2, DATE '2024-03-05', 'no'),
  (900008, DATE '2024-03-05', 1, 101,  30001, 50001, 1.255, 5,  0, 1,    0, DATE '2024-03-05', 'ta'),
  (900009, DATE '2024-03-12', 3, 101,  30002, 50003, 4.32,  20, 0, 0,    8, DATE '2024-03-12', 'ok'),
  (900010, DATE '2024-02-29', 1, 101,  30001, 50001, 1.255, 40, 0, 0,    8, DATE '2024-02-29', 'ok'),
  (900011, DATE '2024-04-01', 1, 102,  30001, 50002, 2,     30, 0, 3,    8, DATE '2024-04-01', 'ok');

INSERT INTO accounts_dep.fatigue (id, id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) VALUES
  (800001, 20001, 7777, 101, DATE '2024-03-06', 3, 2024, 1, 8, 360, 1, 1),
  (800002, 20002, 7778, 102, DATE '2024-03-06', 3, 2024, 1, 4, 0,   0, 0),
  (800003, 20001, 7783, 101, DATE '2024-03-07', 3, 2024, 1, 2, 150, 0, 0),
  (800004, 20001, 7782, 103, DATE '2024-03-06', 3, 2024, 1, 3, 120, 0, 0),
  (800005, 20001, 7777, 101, DATE '2024-04-01', 4, 2024, 1, 8, 150, 0, 0);

INSERT INTO accounts_dep.h_tabel (id, w_id, month, year, smena, i_type, i_night, id_nom, d5, d6, d7, d12) VALUES
  (700001, 101,  3, 2024, 1, 0,    0, NULL,  8,    NULL, NULL, NULL),
  (700002, 102,  3, 2024, 1, 0,    0, NULL,  4,    NULL, NULL, NULL),
  (700003, 103,  3, 2024, 1, 0,    0, NULL,  12,   NULL, NULL, NULL),
  (700004, 4242, 3, 2024, 1, 0,    0, NULL,  6,    NULL, NULL, NULL),
  (700005, 102,  3, 2024, 2, 0,    0, NULL,  8,    NULL, NULL, NULL),
  (700006, 101,  3, 2024, 3, 0,    0, NULL,  NULL, NULL, NULL, 8),
  (700007, 101,  3, 2024, 4, 0,    0, NULL,  2,    NULL, NULL, NULL),
  (700008, 101,  3, 2024, 0, 7777, 1, 20001, NULL, 8,    NULL, NULL),
  (700009, 102,  3, 2024, 0, 7778, 0, 20002, NULL, 4,    NULL, NULL),
  (700010, 101,  3, 2024, 0, 7783, 0, 20001, NULL, NULL, 2,    NULL),
  (700011, 103,  3, 2024, 0, 7782, 0, 20001, NULL, 3,    NULL, NULL);

INSERT INTO accounts_dep.person_temp (id, id_smena, id_person, f_count, f_time, type, s_owner)
VALUES (600001, 900001, 102, 87.5, 4, 1, 'c0ffee00-0000-4000-8000-000000000001');
INSERT INTO accounts_dep.painting_temp (id, id_p, id_w, v_id, f_count, f_time, color, s_owner) VALUES
  (610001, 103, 101, 40001, 10, 8, 0, 'c0ffee00-0000-4000-8000-000000000001'),
  (610002, 103, 4242, 40002, 20, 4, 3, 'c0ffee00-0000-4000-8000-000000000001'),
  (610003, 103, 102, 40001, 99, 1, 0, 'c0ffee00-0000-4000-8000-000000000002');

--------------------------------------------------------------------------------
-- Version check and login
--------------------------------------------------------------------------------
select * from accounts_dep.ver;
SAVEPOINT w;
update accounts_dep.ver set d=20240305, t=43200;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Shared datasets of the data module
--------------------------------------------------------------------------------
-- Workers
select * from accounts_dep.person order by fio;

-- Izdel (products)
select *  from accounts_dep.IZDEL order by marka;

-- Vid_oper (operation kinds)
select * from accounts_dep.VID_OPER order by vid;

-- Oper (price list: one row per operation with norm rows)
SELECT izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid
FROM accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, cmn_classifier.item i
WHERE OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id =izdel.id_class_item
GROUP BY izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption
ORDER BY izdel.marka, vid_oper.vid, oper.naimen;

-- the price list offers the four hour-record operations, never the pay operations
SELECT pg_temp.check(array(
  SELECT oper.id FROM accounts_dep.norm, accounts_dep.OPER, accounts_dep.IZDEL, accounts_dep.VID_OPER, cmn_classifier.item i
   WHERE OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id =izdel.id_class_item
   GROUP BY oper.id ORDER BY oper.id)
  = ARRAY[7777, 7778, 7782, 7783, 50001, 50002, 50003, 50004],
  'price list rows');
SELECT pg_temp.check((
  SELECT count(o_id) = 2 AND min(price)::numeric = 1.255
    FROM accounts_dep.norm WHERE o_id = 50001), 'price = smallest norm price');

-- Smena1 (journal, shift 1)
select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,
person.s_caption fio, izdel.marka, vid_oper.vid,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
oper.naimen, smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,
smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.smena=1 and smena.data=TIMESTAMP '2024-03-05 00:00:00' and ok!='ta'
order by fio, izdel.marka, vid_oper.vid, oper.naimen, color;

-- Smena2 .. Smena4 (other shift views)
select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,
person.s_caption fio, izdel.marka, vid_oper.vid, oper.naimen,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,
smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.smena=2 and smena.data=TIMESTAMP '2024-03-05 00:00:00' and ok<>'ta'
order by fio;

select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,
person.s_caption fio, izdel.marka, vid_oper.vid, oper.naimen,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,
smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.smena=3 and smena.data=TIMESTAMP '2024-03-12 00:00:00' and ok<>'ta'
order by fio;

select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, smena.cena,
person.s_caption fio, izdel.marka, vid_oper.vid, oper.naimen,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
smena.brak, smena.kol_vo::numeric, round((kol_vo-brak)*smena.cena::numeric, 2) as summa,
smena.prize, color, time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use,
smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.smena=4 and smena.data=TIMESTAMP '2024-03-05 00:00:00' and ok<>'ta'
order by fio;

-- what the shift views list: team and pay entries (7779..7784) through the
-- reserved operations and kinds, the worker known by s_code under his name,
-- the amount rounded to kopecks, and never the hidden status
CREATE TEMP TABLE journal ON COMMIT DROP AS
select smena.id, smena.smena, person.s_caption fio, vid_oper.vid,
       round((kol_vo-brak)*smena.cena::numeric, 2) as summa
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id)
and oper.vid=vid_oper.id and smena.data=TIMESTAMP '2024-03-05 00:00:00' and ok<>'ta';
SELECT pg_temp.check(array(SELECT id FROM journal WHERE smena = 1 ORDER BY id)
                     = ARRAY[900001, 900002, 900003, 900004, 900005], 'shift 1 rows');
SELECT pg_temp.check(array(SELECT id FROM journal WHERE smena <> 1 ORDER BY id)
                     = ARRAY[900006, 900007], 'shift 2 and overtime rows');
SELECT pg_temp.check((SELECT summa FROM journal WHERE id = 900001) = 10.04, 'amount 8 x 1.255');
SELECT pg_temp.check((SELECT fio FROM journal WHERE id = 900003) = 'Кузнецов К.К.', 'worker by s_code');
SELECT pg_temp.check((SELECT count(*) FROM journal WHERE id = 900003) = 1, 'worker by s_code once');

--------------------------------------------------------------------------------
-- Shift journal: acceptance toggle, delete, the day's time-sheet cell
--------------------------------------------------------------------------------
SAVEPOINT w;
update accounts_dep.smena set ok='ok' where id=900001;
-- every write to a worker's day runs under his lock
select pg_advisory_xact_lock(7011::integer, 101::integer);
select w_id, smena, data from accounts_dep.smena where id=900001 for update;
delete from accounts_dep.smena where id=900001;
select coalesce(sum(time), 0) as tim from accounts_dep.smena where w_id=101 and smena=1 and data='2024-03-05 00:00:00'::timestamp::date;
update accounts_dep.h_tabel set d5=8::smallint where w_id=101 and smena=1 and month=3 and year=2024;
-- the day has no hours left: only its cell is cleared
update accounts_dep.h_tabel set d5=NULL::smallint where w_id=101 and smena=1 and month=3 and year=2024;
-- a product's entries go with it, and the days they leave are rewritten
select distinct w_id from accounts_dep.smena where i_id=30001;
delete from accounts_dep.smena where i_id=30001 returning w_id, smena, data;
-- (the variant that removes the whole row also runs)
delete from accounts_dep.h_tabel where w_id=101 and smena=1 and month=3 and year=2024;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Shift entry editor: duplicate checks, insert, update, the day's cell
--------------------------------------------------------------------------------
select w_id from accounts_dep.smena where id=900001;
select w_id, i_id, o_id, cena, kol_vo::numeric as kol_vo, brak, time, color, smena, data from accounts_dep.smena where id=900001 for update;
select count(*) as cnt from cmn_contractor.person where id=101 or s_code='101';
select count(id) as cnt from accounts_dep.SMENA where w_id=101 and o_id=50001 and i_id=30001 and data='2024-03-05 00:00:00'::timestamp::date and smena=1 and id<>0 and color=0;
select count(id) as cnt from accounts_dep.SMENA where w_id=101 and o_id=50001 and i_id=30001 and data='2024-03-05 00:00:00'::timestamp::date and smena=1 and id<>900001 and color=0;
select marka from accounts_dep.izdel where id=30001;
SAVEPOINT w;
insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(102, 30001, 50002, '2.4'::float8, '100'::numeric, '0'::smallint, '2024-03-06 00:00:00'::timestamp::date, 3, 5, '8'::integer, '2024-03-06 00:00:00'::timestamp::date, 'no', 0, 0, 0, 0, 0, 0) returning id as cur_id;
SELECT pg_temp.check((SELECT data = DATE '2024-03-06' AND vvod = TIMESTAMP '2024-03-06 00:00:00'
                        FROM accounts_dep.smena WHERE id = currval('accounts_dep.smena_id_seq')),
                     'entry date and input date read day first');
update accounts_dep.SMENA set w_id=101, i_id=30001, o_id=50001, cena='1.2346'::float8, kol_vo='12'::numeric, brak='1'::smallint, data='2024-03-05 00:00:00'::timestamp::date, smena=1, color=0, time='8'::integer, vvod='2024-03-07 00:00:00'::timestamp::date, prize=0, id_doc=0, id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=900001;
select coalesce(sum(time), 0) as tim from accounts_dep.smena where w_id=101 and smena=1 and data='2024-03-05 00:00:00'::timestamp::date;
update accounts_dep.h_tabel set d5=8::smallint where w_id=101 and smena=1 and month=3 and year=2024;
insert into accounts_dep.h_tabel(smena, w_id, month, year, d6) values(3, 102, 3, 2024, 8::smallint);
-- piecework rows are written without i_type: the default keeps them piecework
SELECT pg_temp.check((SELECT i_type = 0 AND i_night = 0 FROM accounts_dep.h_tabel
                       WHERE w_id = 102 AND smena = 3 AND month = 3 AND year = 2024), 'piecework row defaults');
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Team entry: staged auxiliary workers and their entries (operation 7779)
--------------------------------------------------------------------------------
-- staging rows are this client's own: keyed by the entry and the client's mark
select pt.id as pt_id, pt.f_time, pt.f_time*pt.f_count as f_count,  p.* from accounts_dep.person p, accounts_dep.person_temp pt where p.id=pt.id_person and pt.id_smena =900001 and pt.s_owner='c0ffee00-0000-4000-8000-000000000001';
SAVEPOINT w;
insert into accounts_dep.person_temp(id_smena, id_person, f_count, f_time, type, s_owner) values(900001, 103, 87.5::numeric, 4::numeric, 1, 'c0ffee00-0000-4000-8000-000000000001');
DELETE FROM accounts_dep.person_temp WHERE id=600001 and s_owner='c0ffee00-0000-4000-8000-000000000001';
select count(*) as cnt from accounts_dep.person_temp where id_smena=900001 and s_owner='c0ffee00-0000-4000-8000-000000000001';
delete from accounts_dep.person_temp where id_smena=900001 and s_owner='c0ffee00-0000-4000-8000-000000000001' and id_person not in (select id from accounts_dep.person);
insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(103, 30001, 7779, '350.000000'::numeric, 1, 0, '2024-03-05 00:00:00'::timestamp::date, 1, 0, '4.000000'::numeric, Now(), 'no', 0, 0, 0, 0, 0, 0);
DELETE FROM accounts_dep.person_temp WHERE id_smena=900001 and s_owner='c0ffee00-0000-4000-8000-000000000001';
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Painting operator, auxiliary worker and hanging pay
--------------------------------------------------------------------------------
-- painting_temp (composition of this client; the included worker by id or ERP code)
SELECT p.s_caption w_fio, pt.id_p, pt.id, vo.vid, pt.color, pt.f_time, (pt.f_count*pt.f_time)::t_money f_count
FROM accounts_dep.painting_temp pt LEFT JOIN accounts_dep.vid_oper vo ON vo.id=pt.v_id
LEFT JOIN LATERAL (SELECT p.s_caption FROM cmn_contractor.person p WHERE p.id=pt.id_w OR p.s_code::t_id=pt.id_w
ORDER BY p.id=pt.id_w DESC LIMIT 1) p ON true
where pt.id_p =103 and pt.s_owner='c0ffee00-0000-4000-8000-000000000001'
order by pt.id;

SELECT pg_temp.check(array(
  SELECT p.s_caption FROM accounts_dep.painting_temp pt
  LEFT JOIN LATERAL (SELECT p.s_caption FROM cmn_contractor.person p WHERE p.id=pt.id_w OR p.s_code::t_id=pt.id_w
  ORDER BY p.id=pt.id_w DESC LIMIT 1) p ON true
  WHERE pt.id_p=103 AND pt.s_owner='c0ffee00-0000-4000-8000-000000000001' ORDER BY pt.id)
  = ARRAY['Иванов И.И.', 'Кузнецов К.К.']::varchar[], 'composition lists the worker known by his ERP code');

-- painting_temp_sum (totals of this client's composition)
SELECT count(*) cnt, coalesce(sum(pt.f_count*pt.f_time), 0) f_count, coalesce(sum(pt.f_time), 0) f_time FROM accounts_dep.painting_temp pt where pt.id_p =103 and pt.s_owner='c0ffee00-0000-4000-8000-000000000001';

SELECT pg_temp.check((SELECT count(*) = 2 AND sum(pt.f_count*pt.f_time) = 160 AND sum(pt.f_time) = 12
                        FROM accounts_dep.painting_temp pt
                       WHERE pt.id_p = 103 AND pt.s_owner = 'c0ffee00-0000-4000-8000-000000000001'),
                     'composition totals leave out another client''s items');

-- the save: worker lock, pay entry, time-sheet day, composition cleared
SAVEPOINT w;
DELETE FROM accounts_dep.painting_temp WHERE id=610002 and s_owner='c0ffee00-0000-4000-8000-000000000001';
select pg_advisory_xact_lock(7011::integer, 103::integer);
select count(*) as cnt from cmn_contractor.person where id=103 or s_code='103';
insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(103, 7784, 7784, '128.00'::float8, 1, 0, TIMESTAMP '2024-03-05 00:00:00'::date, 1, 7784, 8::integer, TIMESTAMP '2024-03-05 00:00:00'::date, 'no', 0, 0, 0, 0, 0, 0) returning id as cur_id;
DELETE FROM accounts_dep.painting_temp WHERE id_p=103 and s_owner='c0ffee00-0000-4000-8000-000000000001';
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.painting_temp WHERE s_owner='c0ffee00-0000-4000-8000-000000000002') = 1,
                     'clearing a composition keeps another client''s items');
-- closing the window drops everything this client gathered
DELETE FROM accounts_dep.painting_temp WHERE s_owner='c0ffee00-0000-4000-8000-000000000002';
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Operation choice and average-piecework choice
--------------------------------------------------------------------------------
-- painting (the shift's outputs; line 5 ends in a comment)
select person.s_caption p_fio, s.w_id, sum(s.cena*(s.kol_vo-s.brak))::numeric(100,2) as f_summ, sum(s."time") as t_time,
 vid_oper.vid, oper.naimen,  color, s."data", s.smena, vid_oper.id v_id
from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena s,accounts_dep.vid_oper
where s.i_id=izdel.id and s.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and 
oper.vid=vid_oper.id and s.smena=1 and s.data=TIMESTAMP '2024-03-05 00:00:00' --and s."time" >0 
group by s.data, s.smena, s.w_id, vid_oper.vid, oper.naimen,  color, vid_oper.id,person.s_caption
order by p_fio, oper.naimen, color;

-- an item of either choice: the rate to kopecks and the hours, bound as exact texts
SAVEPOINT w;
insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color, s_owner) values(103, 101, 40001, '1.26'::numeric, '8'::numeric, 0, 'c0ffee00-0000-4000-8000-000000000001');
insert into accounts_dep.painting_temp(id_p, id_w, v_id, f_count, f_time, color, s_owner) values(103, 101, 7777, '360.00'::numeric, '8'::numeric, 0, 'c0ffee00-0000-4000-8000-000000000001');
DELETE FROM accounts_dep.painting_temp WHERE s_owner='c0ffee00-0000-4000-8000-000000000001';
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Maintenance and average-piecework hours
--------------------------------------------------------------------------------
-- type_work (kinds with their hourly rates, one row per kind)
select vo.id, vo.vid, min(n.price)::numeric(28,6) as price, (min(n.price)::numeric(28,6)*0::numeric)::numeric(28,10) as summ
from accounts_dep.vid_oper vo, accounts_dep.norm n, accounts_dep.oper o
where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id=7782 or vo.id=7783 or vo.id = 7778)
group by vo.id, vo.vid order by vo.id;
SELECT pg_temp.check(array(
  select vo.id from accounts_dep.vid_oper vo,accounts_dep.norm n, accounts_dep.oper o where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id=7782 or vo.id=7783 or vo.id = 7778) group by vo.id order by 1)
  = ARRAY[7777, 7778, 7782, 7783], 'one rate row per hour-record kind');

-- fatigue (hour records of a day; also the average-piecework choice)
select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = TIMESTAMP '2024-03-06 00:00:00'
and exists (select 1 from accounts_dep.oper o where o.i_id >= 7777)
order by p.fio, f.id;
SELECT pg_temp.check((SELECT count(*) FROM (select vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ, f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night
from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p, accounts_dep.vid_oper vo
where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and f.d_date = TIMESTAMP '2024-03-06 00:00:00'
and exists (select 1 from accounts_dep.oper o where o.i_id >= 7777)) x) = 3, 'the day lists its three records');

SAVEPOINT w;
-- a new record under its worker's lock, then its day's cell: the check and the rewrite
select pg_advisory_xact_lock(7011::integer, 101::integer);
select count(*) as cnt from accounts_dep.person where id=101;
insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night) values(20001, 7777, 101, TIMESTAMP '2024-03-06 00:00:00'::date, 3, 2024, 1, '8'::integer, '360'::numeric, 1, 1) returning id;
with days as (select distinct w, o, n, g, d from unnest('{101}'::integer[], '{7777}'::integer[], '{1}'::integer[], '{20001}'::integer[], '{2024-03-06}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days) select w, o, n, g, d, tim from tot where tim > 32767 or tim < 0 order by d, w limit 1;
with days as (select distinct w, o, n, g, d from unnest('{101}'::integer[], '{7777}'::integer[], '{1}'::integer[], '{20001}'::integer[], '{2024-03-06}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days), r as (select w, o, n, g, extract(year from d)::integer as y, extract(month from d)::integer as m, bool_or(extract(day from d) = 1) as t1, max(case when extract(day from d) = 1 then nullif(tim, 0) end)::smallint as v1, bool_or(extract(day from d) = 2) as t2, max(case when extract(day from d) = 2 then nullif(tim, 0) end)::smallint as v2, bool_or(extract(day from d) = 3) as t3, max(case when extract(day from d) = 3 then nullif(tim, 0) end)::smallint as v3, bool_or(extract(day from d) = 4) as t4, max(case when extract(day from d) = 4 then nullif(tim, 0) end)::smallint as v4, bool_or(extract(day from d) = 5) as t5, max(case when extract(day from d) = 5 then nullif(tim, 0) end)::smallint as v5, bool_or(extract(day from d) = 6) as t6, max(case when extract(day from d) = 6 then nullif(tim, 0) end)::smallint as v6, bool_or(extract(day from d) = 7) as t7, max(case when extract(day from d) = 7 then nullif(tim, 0) end)::smallint as v7, bool_or(extract(day from d) = 8) as t8, max(case when extract(day from d) = 8 then nullif(tim, 0) end)::smallint as v8, bool_or(extract(day from d) = 9) as t9, max(case when extract(day from d) = 9 then nullif(tim, 0) end)::smallint as v9, bool_or(extract(day from d) = 10) as t10, max(case when extract(day from d) = 10 then nullif(tim, 0) end)::smallint as v10, bool_or(extract(day from d) = 11) as t11, max(case when extract(day from d) = 11 then nullif(tim, 0) end)::smallint as v11, bool_or(extract(day from d) = 12) as t12, max(case when extract(day from d) = 12 then nullif(tim, 0) end)::smallint as v12, bool_or(extract(day from d) = 13) as t13, max(case when extract(day from d) = 13 then nullif(tim, 0) end)::smallint as v13, bool_or(extract(day from d) = 14) as t14, max(case when extract(day from d) = 14 then nullif(tim, 0) end)::smallint as v14, bool_or(extract(day from d) = 15) as t15, max(case when extract(day from d) = 15 then nullif(tim, 0) end)::smallint as v15, bool_or(extract(day from d) = 16) as t16, max(case when extract(day from d) = 16 then nullif(tim, 0) end)::smallint as v16, bool_or(extract(day from d) = 17) as t17, max(case when extract(day from d) = 17 then nullif(tim, 0) end)::smallint as v17, bool_or(extract(day from d) = 18) as t18, max(case when extract(day from d) = 18 then nullif(tim, 0) end)::smallint as v18, bool_or(extract(day from d) = 19) as t19, max(case when extract(day from d) = 19 then nullif(tim, 0) end)::smallint as v19, bool_or(extract(day from d) = 20) as t20, max(case when extract(day from d) = 20 then nullif(tim, 0) end)::smallint as v20, bool_or(extract(day from d) = 21) as t21, max(case when extract(day from d) = 21 then nullif(tim, 0) end)::smallint as v21, bool_or(extract(day from d) = 22) as t22, max(case when extract(day from d) = 22 then nullif(tim, 0) end)::smallint as v22, bool_or(extract(day from d) = 23) as t23, max(case when extract(day from d) = 23 then nullif(tim, 0) end)::smallint as v23, bool_or(extract(day from d) = 24) as t24, max(case when extract(day from d) = 24 then nullif(tim, 0) end)::smallint as v24, bool_or(extract(day from d) = 25) as t25, max(case when extract(day from d) = 25 then nullif(tim, 0) end)::smallint as v25, bool_or(extract(day from d) = 26) as t26, max(case when extract(day from d) = 26 then nullif(tim, 0) end)::smallint as v26, bool_or(extract(day from d) = 27) as t27, max(case when extract(day from d) = 27 then nullif(tim, 0) end)::smallint as v27, bool_or(extract(day from d) = 28) as t28, max(case when extract(day from d) = 28 then nullif(tim, 0) end)::smallint as v28, bool_or(extract(day from d) = 29) as t29, max(case when extract(day from d) = 29 then nullif(tim, 0) end)::smallint as v29, bool_or(extract(day from d) = 30) as t30, max(case when extract(day from d) = 30 then nullif(tim, 0) end)::smallint as v30, bool_or(extract(day from d) = 31) as t31, max(case when extract(day from d) = 31 then nullif(tim, 0) end)::smallint as v31 from tot group by 1, 2, 3, 4, 5, 6), upd as (update accounts_dep.h_tabel h set d1 = case when r.t1 then r.v1 else h.d1 end, d2 = case when r.t2 then r.v2 else h.d2 end, d3 = case when r.t3 then r.v3 else h.d3 end, d4 = case when r.t4 then r.v4 else h.d4 end, d5 = case when r.t5 then r.v5 else h.d5 end, d6 = case when r.t6 then r.v6 else h.d6 end, d7 = case when r.t7 then r.v7 else h.d7 end, d8 = case when r.t8 then r.v8 else h.d8 end, d9 = case when r.t9 then r.v9 else h.d9 end, d10 = case when r.t10 then r.v10 else h.d10 end, d11 = case when r.t11 then r.v11 else h.d11 end, d12 = case when r.t12 then r.v12 else h.d12 end, d13 = case when r.t13 then r.v13 else h.d13 end, d14 = case when r.t14 then r.v14 else h.d14 end, d15 = case when r.t15 then r.v15 else h.d15 end, d16 = case when r.t16 then r.v16 else h.d16 end, d17 = case when r.t17 then r.v17 else h.d17 end, d18 = case when r.t18 then r.v18 else h.d18 end, d19 = case when r.t19 then r.v19 else h.d19 end, d20 = case when r.t20 then r.v20 else h.d20 end, d21 = case when r.t21 then r.v21 else h.d21 end, d22 = case when r.t22 then r.v22 else h.d22 end, d23 = case when r.t23 then r.v23 else h.d23 end, d24 = case when r.t24 then r.v24 else h.d24 end, d25 = case when r.t25 then r.v25 else h.d25 end, d26 = case when r.t26 then r.v26 else h.d26 end, d27 = case when r.t27 then r.v27 else h.d27 end, d28 = case when r.t28 then r.v28 else h.d28 end, d29 = case when r.t29 then r.v29 else h.d29 end, d30 = case when r.t30 then r.v30 else h.d30 end, d31 = case when r.t31 then r.v31 else h.d31 end from r where h.w_id = r.w and h.i_type = r.o and h.i_night = r.n and h.id_nom = r.g and h.smena = 0 and h.month = r.m and h.year = r.y returning h.w_id, h.i_type, h.i_night, h.id_nom, h.month, h.year) insert into accounts_dep.h_tabel(i_type, i_night, id_nom, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) select r.o, r.n, r.g, r.w, r.m, r.y, r.v1, r.v2, r.v3, r.v4, r.v5, r.v6, r.v7, r.v8, r.v9, r.v10, r.v11, r.v12, r.v13, r.v14, r.v15, r.v16, r.v17, r.v18, r.v19, r.v20, r.v21, r.v22, r.v23, r.v24, r.v25, r.v26, r.v27, r.v28, r.v29, r.v30, r.v31 from r where (r.v1 is not null or r.v2 is not null or r.v3 is not null or r.v4 is not null or r.v5 is not null or r.v6 is not null or r.v7 is not null or r.v8 is not null or r.v9 is not null or r.v10 is not null or r.v11 is not null or r.v12 is not null or r.v13 is not null or r.v14 is not null or r.v15 is not null or r.v16 is not null or r.v17 is not null or r.v18 is not null or r.v19 is not null or r.v20 is not null or r.v21 is not null or r.v22 is not null or r.v23 is not null or r.v24 is not null or r.v25 is not null or r.v26 is not null or r.v27 is not null or r.v28 is not null or r.v29 is not null or r.v30 is not null or r.v31 is not null) and not exists (select 1 from upd where upd.w_id = r.w and upd.i_type = r.o and upd.i_night = r.n and upd.id_nom = r.g and upd.month = r.m and upd.year = r.y);
SELECT pg_temp.check((SELECT d6 FROM accounts_dep.h_tabel WHERE w_id = 101 AND i_type = 7777 AND i_night = 1 AND id_nom = 20001
                       AND smena = 0 AND month = 3 AND year = 2024) = 16, 'the hours of the day summed in the cell');
-- a record moved to another worker, kind and group: both cells are rewritten
select id_p from accounts_dep.fatigue where id=800004;
select pg_advisory_xact_lock(7011::integer, 102::integer);
select pg_advisory_xact_lock(7011::integer, 103::integer);
select id, id_p, id_nom, id_o, cnt, price, i_holiday, i_night, d_date from accounts_dep.fatigue where id=800004 for update;
select count(*) as cnt from accounts_dep.person where id=102;
update accounts_dep.fatigue set id_nom=20002, id_o=7783, id_p=102, cnt='4'::integer, price='1.5'::numeric, i_holiday=0 where id=800004;
with days as (select distinct w, o, n, g, d from unnest('{102,103}'::integer[], '{7783,7782}'::integer[], '{0,0}'::integer[], '{20002,20001}'::integer[], '{2024-03-06,2024-03-06}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days) select w, o, n, g, d, tim from tot where tim > 32767 or tim < 0 order by d, w limit 1;
with days as (select distinct w, o, n, g, d from unnest('{102,103}'::integer[], '{7783,7782}'::integer[], '{0,0}'::integer[], '{20002,20001}'::integer[], '{2024-03-06,2024-03-06}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days), r as (select w, o, n, g, extract(year from d)::integer as y, extract(month from d)::integer as m, bool_or(extract(day from d) = 1) as t1, max(case when extract(day from d) = 1 then nullif(tim, 0) end)::smallint as v1, bool_or(extract(day from d) = 2) as t2, max(case when extract(day from d) = 2 then nullif(tim, 0) end)::smallint as v2, bool_or(extract(day from d) = 3) as t3, max(case when extract(day from d) = 3 then nullif(tim, 0) end)::smallint as v3, bool_or(extract(day from d) = 4) as t4, max(case when extract(day from d) = 4 then nullif(tim, 0) end)::smallint as v4, bool_or(extract(day from d) = 5) as t5, max(case when extract(day from d) = 5 then nullif(tim, 0) end)::smallint as v5, bool_or(extract(day from d) = 6) as t6, max(case when extract(day from d) = 6 then nullif(tim, 0) end)::smallint as v6, bool_or(extract(day from d) = 7) as t7, max(case when extract(day from d) = 7 then nullif(tim, 0) end)::smallint as v7, bool_or(extract(day from d) = 8) as t8, max(case when extract(day from d) = 8 then nullif(tim, 0) end)::smallint as v8, bool_or(extract(day from d) = 9) as t9, max(case when extract(day from d) = 9 then nullif(tim, 0) end)::smallint as v9, bool_or(extract(day from d) = 10) as t10, max(case when extract(day from d) = 10 then nullif(tim, 0) end)::smallint as v10, bool_or(extract(day from d) = 11) as t11, max(case when extract(day from d) = 11 then nullif(tim, 0) end)::smallint as v11, bool_or(extract(day from d) = 12) as t12, max(case when extract(day from d) = 12 then nullif(tim, 0) end)::smallint as v12, bool_or(extract(day from d) = 13) as t13, max(case when extract(day from d) = 13 then nullif(tim, 0) end)::smallint as v13, bool_or(extract(day from d) = 14) as t14, max(case when extract(day from d) = 14 then nullif(tim, 0) end)::smallint as v14, bool_or(extract(day from d) = 15) as t15, max(case when extract(day from d) = 15 then nullif(tim, 0) end)::smallint as v15, bool_or(extract(day from d) = 16) as t16, max(case when extract(day from d) = 16 then nullif(tim, 0) end)::smallint as v16, bool_or(extract(day from d) = 17) as t17, max(case when extract(day from d) = 17 then nullif(tim, 0) end)::smallint as v17, bool_or(extract(day from d) = 18) as t18, max(case when extract(day from d) = 18 then nullif(tim, 0) end)::smallint as v18, bool_or(extract(day from d) = 19) as t19, max(case when extract(day from d) = 19 then nullif(tim, 0) end)::smallint as v19, bool_or(extract(day from d) = 20) as t20, max(case when extract(day from d) = 20 then nullif(tim, 0) end)::smallint as v20, bool_or(extract(day from d) = 21) as t21, max(case when extract(day from d) = 21 then nullif(tim, 0) end)::smallint as v21, bool_or(extract(day from d) = 22) as t22, max(case when extract(day from d) = 22 then nullif(tim, 0) end)::smallint as v22, bool_or(extract(day from d) = 23) as t23, max(case when extract(day from d) = 23 then nullif(tim, 0) end)::smallint as v23, bool_or(extract(day from d) = 24) as t24, max(case when extract(day from d) = 24 then nullif(tim, 0) end)::smallint as v24, bool_or(extract(day from d) = 25) as t25, max(case when extract(day from d) = 25 then nullif(tim, 0) end)::smallint as v25, bool_or(extract(day from d) = 26) as t26, max(case when extract(day from d) = 26 then nullif(tim, 0) end)::smallint as v26, bool_or(extract(day from d) = 27) as t27, max(case when extract(day from d) = 27 then nullif(tim, 0) end)::smallint as v27, bool_or(extract(day from d) = 28) as t28, max(case when extract(day from d) = 28 then nullif(tim, 0) end)::smallint as v28, bool_or(extract(day from d) = 29) as t29, max(case when extract(day from d) = 29 then nullif(tim, 0) end)::smallint as v29, bool_or(extract(day from d) = 30) as t30, max(case when extract(day from d) = 30 then nullif(tim, 0) end)::smallint as v30, bool_or(extract(day from d) = 31) as t31, max(case when extract(day from d) = 31 then nullif(tim, 0) end)::smallint as v31 from tot group by 1, 2, 3, 4, 5, 6), upd as (update accounts_dep.h_tabel h set d1 = case when r.t1 then r.v1 else h.d1 end, d2 = case when r.t2 then r.v2 else h.d2 end, d3 = case when r.t3 then r.v3 else h.d3 end, d4 = case when r.t4 then r.v4 else h.d4 end, d5 = case when r.t5 then r.v5 else h.d5 end, d6 = case when r.t6 then r.v6 else h.d6 end, d7 = case when r.t7 then r.v7 else h.d7 end, d8 = case when r.t8 then r.v8 else h.d8 end, d9 = case when r.t9 then r.v9 else h.d9 end, d10 = case when r.t10 then r.v10 else h.d10 end, d11 = case when r.t11 then r.v11 else h.d11 end, d12 = case when r.t12 then r.v12 else h.d12 end, d13 = case when r.t13 then r.v13 else h.d13 end, d14 = case when r.t14 then r.v14 else h.d14 end, d15 = case when r.t15 then r.v15 else h.d15 end, d16 = case when r.t16 then r.v16 else h.d16 end, d17 = case when r.t17 then r.v17 else h.d17 end, d18 = case when r.t18 then r.v18 else h.d18 end, d19 = case when r.t19 then r.v19 else h.d19 end, d20 = case when r.t20 then r.v20 else h.d20 end, d21 = case when r.t21 then r.v21 else h.d21 end, d22 = case when r.t22 then r.v22 else h.d22 end, d23 = case when r.t23 then r.v23 else h.d23 end, d24 = case when r.t24 then r.v24 else h.d24 end, d25 = case when r.t25 then r.v25 else h.d25 end, d26 = case when r.t26 then r.v26 else h.d26 end, d27 = case when r.t27 then r.v27 else h.d27 end, d28 = case when r.t28 then r.v28 else h.d28 end, d29 = case when r.t29 then r.v29 else h.d29 end, d30 = case when r.t30 then r.v30 else h.d30 end, d31 = case when r.t31 then r.v31 else h.d31 end from r where h.w_id = r.w and h.i_type = r.o and h.i_night = r.n and h.id_nom = r.g and h.smena = 0 and h.month = r.m and h.year = r.y returning h.w_id, h.i_type, h.i_night, h.id_nom, h.month, h.year) insert into accounts_dep.h_tabel(i_type, i_night, id_nom, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) select r.o, r.n, r.g, r.w, r.m, r.y, r.v1, r.v2, r.v3, r.v4, r.v5, r.v6, r.v7, r.v8, r.v9, r.v10, r.v11, r.v12, r.v13, r.v14, r.v15, r.v16, r.v17, r.v18, r.v19, r.v20, r.v21, r.v22, r.v23, r.v24, r.v25, r.v26, r.v27, r.v28, r.v29, r.v30, r.v31 from r where (r.v1 is not null or r.v2 is not null or r.v3 is not null or r.v4 is not null or r.v5 is not null or r.v6 is not null or r.v7 is not null or r.v8 is not null or r.v9 is not null or r.v10 is not null or r.v11 is not null or r.v12 is not null or r.v13 is not null or r.v14 is not null or r.v15 is not null or r.v16 is not null or r.v17 is not null or r.v18 is not null or r.v19 is not null or r.v20 is not null or r.v21 is not null or r.v22 is not null or r.v23 is not null or r.v24 is not null or r.v25 is not null or r.v26 is not null or r.v27 is not null or r.v28 is not null or r.v29 is not null or r.v30 is not null or r.v31 is not null) and not exists (select 1 from upd where upd.w_id = r.w and upd.i_type = r.o and upd.i_night = r.n and upd.id_nom = r.g and upd.month = r.m and upd.year = r.y);
-- rows of hour records are written without smena: the default makes them 0
SELECT pg_temp.check((SELECT d6 FROM accounts_dep.h_tabel WHERE w_id = 102 AND i_type = 7783 AND id_nom = 20002 AND smena = 0) = 4
                     AND (SELECT d6 IS NULL FROM accounts_dep.h_tabel WHERE id = 700011), 'the new cell and the cell left');
-- the last record of a day deleted: only that day's cell is cleared
select id_p from accounts_dep.fatigue where id=800003;
select pg_advisory_xact_lock(7011::integer, 101::integer);
select id, id_p, id_nom, id_o, cnt, price, i_holiday, i_night, d_date from accounts_dep.fatigue where id=800003 for update;
delete from accounts_dep.fatigue where id=800003;
with days as (select distinct w, o, n, g, d from unnest('{101}'::integer[], '{7783}'::integer[], '{0}'::integer[], '{20001}'::integer[], '{2024-03-07}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days) select w, o, n, g, d, tim from tot where tim > 32767 or tim < 0 order by d, w limit 1;
with days as (select distinct w, o, n, g, d from unnest('{101}'::integer[], '{7783}'::integer[], '{0}'::integer[], '{20001}'::integer[], '{2024-03-07}'::date[]) as t(w, o, n, g, d)), tot as (select days.w, days.o, days.n, days.g, days.d, (select coalesce(sum(f.cnt), 0) from accounts_dep.fatigue f where f.id_p = days.w and f.id_o = days.o and f.i_night = days.n and f.id_nom = days.g and f.d_date = days.d) as tim from days), r as (select w, o, n, g, extract(year from d)::integer as y, extract(month from d)::integer as m, bool_or(extract(day from d) = 1) as t1, max(case when extract(day from d) = 1 then nullif(tim, 0) end)::smallint as v1, bool_or(extract(day from d) = 2) as t2, max(case when extract(day from d) = 2 then nullif(tim, 0) end)::smallint as v2, bool_or(extract(day from d) = 3) as t3, max(case when extract(day from d) = 3 then nullif(tim, 0) end)::smallint as v3, bool_or(extract(day from d) = 4) as t4, max(case when extract(day from d) = 4 then nullif(tim, 0) end)::smallint as v4, bool_or(extract(day from d) = 5) as t5, max(case when extract(day from d) = 5 then nullif(tim, 0) end)::smallint as v5, bool_or(extract(day from d) = 6) as t6, max(case when extract(day from d) = 6 then nullif(tim, 0) end)::smallint as v6, bool_or(extract(day from d) = 7) as t7, max(case when extract(day from d) = 7 then nullif(tim, 0) end)::smallint as v7, bool_or(extract(day from d) = 8) as t8, max(case when extract(day from d) = 8 then nullif(tim, 0) end)::smallint as v8, bool_or(extract(day from d) = 9) as t9, max(case when extract(day from d) = 9 then nullif(tim, 0) end)::smallint as v9, bool_or(extract(day from d) = 10) as t10, max(case when extract(day from d) = 10 then nullif(tim, 0) end)::smallint as v10, bool_or(extract(day from d) = 11) as t11, max(case when extract(day from d) = 11 then nullif(tim, 0) end)::smallint as v11, bool_or(extract(day from d) = 12) as t12, max(case when extract(day from d) = 12 then nullif(tim, 0) end)::smallint as v12, bool_or(extract(day from d) = 13) as t13, max(case when extract(day from d) = 13 then nullif(tim, 0) end)::smallint as v13, bool_or(extract(day from d) = 14) as t14, max(case when extract(day from d) = 14 then nullif(tim, 0) end)::smallint as v14, bool_or(extract(day from d) = 15) as t15, max(case when extract(day from d) = 15 then nullif(tim, 0) end)::smallint as v15, bool_or(extract(day from d) = 16) as t16, max(case when extract(day from d) = 16 then nullif(tim, 0) end)::smallint as v16, bool_or(extract(day from d) = 17) as t17, max(case when extract(day from d) = 17 then nullif(tim, 0) end)::smallint as v17, bool_or(extract(day from d) = 18) as t18, max(case when extract(day from d) = 18 then nullif(tim, 0) end)::smallint as v18, bool_or(extract(day from d) = 19) as t19, max(case when extract(day from d) = 19 then nullif(tim, 0) end)::smallint as v19, bool_or(extract(day from d) = 20) as t20, max(case when extract(day from d) = 20 then nullif(tim, 0) end)::smallint as v20, bool_or(extract(day from d) = 21) as t21, max(case when extract(day from d) = 21 then nullif(tim, 0) end)::smallint as v21, bool_or(extract(day from d) = 22) as t22, max(case when extract(day from d) = 22 then nullif(tim, 0) end)::smallint as v22, bool_or(extract(day from d) = 23) as t23, max(case when extract(day from d) = 23 then nullif(tim, 0) end)::smallint as v23, bool_or(extract(day from d) = 24) as t24, max(case when extract(day from d) = 24 then nullif(tim, 0) end)::smallint as v24, bool_or(extract(day from d) = 25) as t25, max(case when extract(day from d) = 25 then nullif(tim, 0) end)::smallint as v25, bool_or(extract(day from d) = 26) as t26, max(case when extract(day from d) = 26 then nullif(tim, 0) end)::smallint as v26, bool_or(extract(day from d) = 27) as t27, max(case when extract(day from d) = 27 then nullif(tim, 0) end)::smallint as v27, bool_or(extract(day from d) = 28) as t28, max(case when extract(day from d) = 28 then nullif(tim, 0) end)::smallint as v28, bool_or(extract(day from d) = 29) as t29, max(case when extract(day from d) = 29 then nullif(tim, 0) end)::smallint as v29, bool_or(extract(day from d) = 30) as t30, max(case when extract(day from d) = 30 then nullif(tim, 0) end)::smallint as v30, bool_or(extract(day from d) = 31) as t31, max(case when extract(day from d) = 31 then nullif(tim, 0) end)::smallint as v31 from tot group by 1, 2, 3, 4, 5, 6), upd as (update accounts_dep.h_tabel h set d1 = case when r.t1 then r.v1 else h.d1 end, d2 = case when r.t2 then r.v2 else h.d2 end, d3 = case when r.t3 then r.v3 else h.d3 end, d4 = case when r.t4 then r.v4 else h.d4 end, d5 = case when r.t5 then r.v5 else h.d5 end, d6 = case when r.t6 then r.v6 else h.d6 end, d7 = case when r.t7 then r.v7 else h.d7 end, d8 = case when r.t8 then r.v8 else h.d8 end, d9 = case when r.t9 then r.v9 else h.d9 end, d10 = case when r.t10 then r.v10 else h.d10 end, d11 = case when r.t11 then r.v11 else h.d11 end, d12 = case when r.t12 then r.v12 else h.d12 end, d13 = case when r.t13 then r.v13 else h.d13 end, d14 = case when r.t14 then r.v14 else h.d14 end, d15 = case when r.t15 then r.v15 else h.d15 end, d16 = case when r.t16 then r.v16 else h.d16 end, d17 = case when r.t17 then r.v17 else h.d17 end, d18 = case when r.t18 then r.v18 else h.d18 end, d19 = case when r.t19 then r.v19 else h.d19 end, d20 = case when r.t20 then r.v20 else h.d20 end, d21 = case when r.t21 then r.v21 else h.d21 end, d22 = case when r.t22 then r.v22 else h.d22 end, d23 = case when r.t23 then r.v23 else h.d23 end, d24 = case when r.t24 then r.v24 else h.d24 end, d25 = case when r.t25 then r.v25 else h.d25 end, d26 = case when r.t26 then r.v26 else h.d26 end, d27 = case when r.t27 then r.v27 else h.d27 end, d28 = case when r.t28 then r.v28 else h.d28 end, d29 = case when r.t29 then r.v29 else h.d29 end, d30 = case when r.t30 then r.v30 else h.d30 end, d31 = case when r.t31 then r.v31 else h.d31 end from r where h.w_id = r.w and h.i_type = r.o and h.i_night = r.n and h.id_nom = r.g and h.smena = 0 and h.month = r.m and h.year = r.y returning h.w_id, h.i_type, h.i_night, h.id_nom, h.month, h.year) insert into accounts_dep.h_tabel(i_type, i_night, id_nom, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) select r.o, r.n, r.g, r.w, r.m, r.y, r.v1, r.v2, r.v3, r.v4, r.v5, r.v6, r.v7, r.v8, r.v9, r.v10, r.v11, r.v12, r.v13, r.v14, r.v15, r.v16, r.v17, r.v18, r.v19, r.v20, r.v21, r.v22, r.v23, r.v24, r.v25, r.v26, r.v27, r.v28, r.v29, r.v30, r.v31 from r where (r.v1 is not null or r.v2 is not null or r.v3 is not null or r.v4 is not null or r.v5 is not null or r.v6 is not null or r.v7 is not null or r.v8 is not null or r.v9 is not null or r.v10 is not null or r.v11 is not null or r.v12 is not null or r.v13 is not null or r.v14 is not null or r.v15 is not null or r.v16 is not null or r.v17 is not null or r.v18 is not null or r.v19 is not null or r.v20 is not null or r.v21 is not null or r.v22 is not null or r.v23 is not null or r.v24 is not null or r.v25 is not null or r.v26 is not null or r.v27 is not null or r.v28 is not null or r.v29 is not null or r.v30 is not null or r.v31 is not null) and not exists (select 1 from upd where upd.w_id = r.w and upd.i_type = r.o and upd.i_night = r.n and upd.id_nom = r.g and upd.month = r.m and upd.year = r.y);
SELECT pg_temp.check((SELECT d7 IS NULL FROM accounts_dep.h_tabel WHERE id = 700010), 'the emptied day cleared, its row kept');
ROLLBACK TO SAVEPOINT w;

-- monthly average-piecework rate (March 2024)
SAVEPOINT w;
UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(s.time),0)::numeric(10,2) end
from accounts_dep.smena s, accounts_dep.person p
where s.data < TIMESTAMP '2024-04-01 00:00:00'::date and s.data >= TIMESTAMP '2024-03-01 00:00:00'::date and p.id = s.w_id and s.w_id = f.id_p), 0)
where i_mnth = 3 and i_year = 2024 and id_o = 7778;
-- worker 102 in March: (50 x 2 + 1 x 70) / (4 + 8) hours
SELECT pg_temp.check((SELECT price FROM accounts_dep.fatigue WHERE id = 800002) = 14.17, 'average-piecework rate');
ROLLBACK TO SAVEPOINT w;

-- December runs into January of the next year
SAVEPOINT w;
UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*((s.cena+s.cena*f.i_night*0.2)*(case when f.i_holiday = 0 then 1 else 2 end)))/sum(s.time),0)::numeric(10,2) end
from accounts_dep.smena s, accounts_dep.person p
where s.data < TIMESTAMP '2024-01-01 00:00:00'::date and s.data >= TIMESTAMP '2023-12-01 00:00:00'::date and p.id = s.w_id and s.w_id = f.id_p), 0)
where i_mnth = 12 and i_year = 2023 and id_o = 7778;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Workers
--------------------------------------------------------------------------------
select id, id_branch, s_code, s_caption, s_description, id_parent from cmn_department.department;
select id, id_department, s_code, s_caption, d_begin, d_end, s_description from hrms_staffpos.staffpos;
select id, s_name, s_caption, d_begin, d_end, b_active from adm_role.roles;
SAVEPOINT w;
INSERT INTO accounts_dep.person (fio, s_staffpos_hl)VALUES('Новиков Н.Н.', 'Цех №1');
-- the ERP person follows: same id, s_caption = fio, s_code = the id's text
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.person a JOIN cmn_contractor.person c
                        ON c.id = a.id AND c.s_code = a.id::text AND c.s_caption = a.fio
                       WHERE a.fio = 'Новиков Н.Н.') = 1, 'new worker mirrored');
UPDATE accounts_dep.person SET fio='Новиков Н.А.', s_staffpos_hl='' where accounts_dep.person.id=101;
SELECT pg_temp.check((SELECT s_caption FROM cmn_contractor.person WHERE id = 101) = 'Новиков Н.А.',
                     'renamed worker mirrored');
delete from accounts_dep.person where id =104;
SELECT pg_temp.check(NOT EXISTS (SELECT 1 FROM cmn_contractor.person WHERE id = 104), 'deleted worker mirrored');
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Products
--------------------------------------------------------------------------------
-- group list of the product card
select id_classifier, id_level, s_code, s_caption, s_description, d_excluded_date, id_parent, id, b_excluded from cmn_classifier.item where id_level=2 and b_excluded=0 order by s_caption;
-- Izdel_Smena and ii_oper (usage counts before deleting)
select count(*) as cnt from accounts_dep.smena s where s.i_id =30001 and s."data">=TIMESTAMP '2000-02-01 00:00:00';
select count(*) as cnt from accounts_dep.oper o where o.i_id =30001;
-- duplicate brand checks, add and change
select count(*) as cnt from accounts_dep.izdel where upper(marka)='ЯЩ-10';
select count(*) as cnt from accounts_dep.izdel where upper(marka)='ЯЩ-10'and id<>30001;
SAVEPOINT w;
INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)VALUES('ЯЩ-30', '', 6, 1.5,20001);
SELECT pg_temp.check((SELECT id > 7784 AND nom = 'Ящики' AND id_nom = 20001 FROM accounts_dep.izdel WHERE marka = 'ЯЩ-30'),
                     'new product above the reserved ids, with its group');
UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption='ЯЩ-10А', s_description='', id_msm_bs=6, massa=0.3, id_class_item=20002 where id=30001;
-- delete a product with its operations and entries
delete from accounts_dep.oper o where o.i_id =30001;
SELECT pg_temp.check(NOT EXISTS (SELECT 1 FROM accounts_dep.norm WHERE o_id IN (50001, 50002)),
                     'norm rows go with their operation');
delete from accounts_dep.smena s where s.i_id =30001;
delete from cmn_gds_and_srv.gds_and_srv  where id=30001;
-- the user may keep the operations and still delete the product
delete from cmn_gds_and_srv.gds_and_srv  where id=30003;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Operation kinds, operations, prices and norms
--------------------------------------------------------------------------------
select count(*) as cnt from accounts_dep.vid_oper where upper(vid)='СБОРКА';
select count(*) as cnt from accounts_dep.vid_oper where upper(vid)='СБОРКА' and id<>40001;
SAVEPOINT w;
-- kinds: added (the id comes back), renamed, deleted only while no operation uses them
insert into accounts_dep.vid_oper(vid) values ('Шлифовка') returning id;
SELECT pg_temp.check((SELECT id > 7784 FROM accounts_dep.vid_oper WHERE vid = 'Шлифовка'), 'new kind above the reserved ids');
update accounts_dep.vid_oper set vid='Шлифовка тонкая' where id=40003;
delete from accounts_dep.vid_oper where id=40003 and not exists (select 1 from accounts_dep.oper where vid=40003);
delete from accounts_dep.vid_oper where id=40001 and not exists (select 1 from accounts_dep.oper where vid=40001);
select count(*) as cnt from accounts_dep.vid_oper where id=40001;
SELECT pg_temp.check(NOT EXISTS (SELECT 1 FROM accounts_dep.vid_oper WHERE id = 40003)
                     AND EXISTS (SELECT 1 FROM accounts_dep.vid_oper WHERE id = 40001), 'only the unused kind is deleted');
ROLLBACK TO SAVEPOINT w;

-- a kind still used by operations is kept by the database too
DO $$
BEGIN
  DELETE FROM accounts_dep.vid_oper WHERE id = 40001;
  RAISE EXCEPTION 'check failed: a kind in use was deleted';
EXCEPTION WHEN foreign_key_violation THEN NULL;
END $$;

-- XLS_Rep (price list for Excel: every operation, with or without norms)
select izdel.MARKA, vid_oper.VID, oper.NAIMEN,
(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,
oper.CENA_new as cena, oper.id, oper.i_id, oper.VID as oper_vid
from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER
where OPER.i_id=IZDEL.id and oper.vid=vid_oper.id
order by izdel.marka, vid_oper.vid, oper.naimen;

select count(ID) as cnt from accounts_dep.OPER where vid=40001 and naimen=0 and i_id=30001;
select count(ID) as cnt from accounts_dep.OPER where vid=40001 and naimen=0 and i_id=30001 and id<>50001;
SAVEPOINT w;
-- a new operation comes with its first norm row, so the price list shows it at price 0
insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (40002, 1, 30001, 0) returning id;
insert into accounts_dep.norm(o_id, norma, price, prize)
  values ((SELECT id FROM accounts_dep.oper WHERE vid = 40002 AND naimen = 1 AND i_id = 30001), 0, 0, 0);
SELECT pg_temp.check((SELECT id > 7784 FROM accounts_dep.oper WHERE vid = 40002 AND naimen = 1 AND i_id = 30001),
                     'new operation above the reserved ids');
SELECT pg_temp.check((SELECT count(*) = 1 AND min(price) = 0 FROM accounts_dep.norm n JOIN accounts_dep.oper o ON o.id = n.o_id
                       WHERE o.vid = 40002 AND o.naimen = 1 AND o.i_id = 30001), 'the new operation is priced 0');
update accounts_dep.oper set vid=40003, naimen=1, i_id=30002 where id=50003;
-- deleted only without shift entries (50004 has none, 50001 has)
delete from accounts_dep.oper where id=50004 and not exists (select 1 from accounts_dep.smena where o_id=50004);
delete from accounts_dep.oper where id=50001 and not exists (select 1 from accounts_dep.smena where o_id=50001);
select count(*) as cnt from accounts_dep.oper where id=50001;
SELECT pg_temp.check(NOT EXISTS (SELECT 1 FROM accounts_dep.norm WHERE o_id = 50004), 'norms of a deleted operation');
SELECT pg_temp.check(EXISTS (SELECT 1 FROM accounts_dep.oper WHERE id = 50001), 'an operation with entries stays');
ROLLBACK TO SAVEPOINT w;

-- the norm rows of the norm editor and its writes; the operation's last row is never deleted
select id, norma, price, prize from accounts_dep.norm where o_id=50001 order by norma, id;
SAVEPOINT w;
insert into accounts_dep.norm(o_id, norma, price, prize) values (50003, 100, 3.2, 0) returning id;
update accounts_dep.norm set norma=60 where id=60004;
update accounts_dep.norm set price=3.55 where id=60004;
update accounts_dep.norm set prize=2 where id=60004;
select id from accounts_dep.oper where id=50004 for update;
delete from accounts_dep.norm where id=60005 and (select count(*) from accounts_dep.norm where o_id=50004) > 1;
delete from accounts_dep.norm where id=60001 and (select count(*) from accounts_dep.norm where o_id=50001) > 1;
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.norm WHERE o_id = 50004) = 1
                     AND (SELECT count(*) FROM accounts_dep.norm WHERE o_id = 50001) = 1, 'the last norm row stays');
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Nomenclature groups
--------------------------------------------------------------------------------
-- item (the groups list)
select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item where id_level=2 order by s_caption;

-- item_gds (usage counts of a group)
select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = 20001),
(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = 20001),
(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds where gds.id = s.i_id and gds.id_class_item = 20001);

SAVEPOINT w;
INSERT INTO cmn_classifier.item(s_caption, b_excluded) VALUES('Коробки', 0);
-- a new group gets level 2, a classifier, s_code = its id, and is listed
SELECT pg_temp.check((SELECT id_level = 2 AND id_classifier IS NOT NULL AND s_code = id::text AND id > 7784
                        FROM cmn_classifier.item WHERE s_caption = 'Коробки'), 'new group filled in');
SELECT pg_temp.check((SELECT s_excl FROM (
    select *, case when b_excluded=1  then 'V' else '' end as s_excl from cmn_classifier.item where id_level=2 order by s_caption) q
  WHERE s_caption = 'Коробки') = '', 'new group listed');
UPDATE cmn_classifier.item SET s_caption='Коробки', b_excluded=1 where id=20002;
DELETE FROM cmn_classifier.item WHERE id=20003;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Time sheet by shifts
--------------------------------------------------------------------------------
-- H_Tabel_1 .. H_Tabel_3 (one per shift; the total stands in parentheses after "/")
select person.s_caption fio,
coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0) as summ,
case when coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0)=0 then 0 else
(sum(s.cena*(kol_vo-brak))/(coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0))) end ::numeric(10,2) as average_price,
sum(s.cena*(kol_vo-brak))::numeric(10,2) as cena_all, h_tabel.*
from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where 
h_tabel.w_id=person.s_code::integer and h_tabel.smena=1 and month=3 and s.w_id = h_tabel.w_id and
h_tabel.year=2024 and s.data >=TIMESTAMP '2024-03-01 00:00:00' and s.data <TIMESTAMP '2024-04-01 00:00:00'
group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id 
order by fio;

-- the worker known by s_code is listed under his name
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.h_tabel, cmn_contractor.person
                       WHERE h_tabel.w_id=person.s_code::integer AND person.s_caption = 'Кузнецов К.К.') = 1,
                     'sheet row joined by s_code');

select person.s_caption fio,
coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0) as summ,
case when coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0)=0 then 0 else
(sum(s.cena*(kol_vo-brak))/(coalesce(d1,0)+coalesce(d2,0)+coalesce(d3,0)+coalesce(d4,0)+coalesce(d5,0)+coalesce(d6,0)+coalesce(d7,0)+coalesce(d8,0)+coalesce(d9,0)+coalesce(d10,0)+coalesce(d11,0)+coalesce(d12,0)+coalesce(d13,0)+coalesce(d14,0)+coalesce(d15,0)+coalesce(d16,0)+coalesce(d17,0)+coalesce(d18,0)+coalesce(d19,0)+coalesce(d20,0)+coalesce(d21,0)+coalesce(d22,0)+coalesce(d23,0)+coalesce(d24,0)+coalesce(d25,0)+coalesce(d26,0)+coalesce(d27,0)+coalesce(d28,0)+coalesce(d29,0)+coalesce(d30,0)+coalesce(d31,0))) end ::numeric(10,2) as average_price,
sum(s.cena*(kol_vo-brak))::numeric(10,2) as cena_all, h_tabel.*
from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where 
h_tabel.w_id=person.s_code::integer and h_tabel.smena=2 and month=12 and s.w_id = h_tabel.w_id and
h_tabel.year=2023 and s.data >=TIMESTAMP '2023-12-01 00:00:00' and s.data <TIMESTAMP '2024-01-01 00:00:00'
group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id 
order by fio;

-- rebuild of the month's shift rows: under the month's lock the month's rows deleted and written
-- anew from the entries' sums per worker, shift and day; they are the fixture's rows
SAVEPOINT w;
CREATE TEMP TABLE sheet_before AS SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena>0 AND month=3 AND year=2024;
select pg_advisory_xact_lock(7012, 202403);
delete from accounts_dep.h_tabel where smena>0 and month=3 and year=2024;
insert into accounts_dep.h_tabel(smena, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
select s.smena, s.w_id, 3, 2024,
max(s.tim) filter (where s.d=1),
max(s.tim) filter (where s.d=2),
max(s.tim) filter (where s.d=3),
max(s.tim) filter (where s.d=4),
max(s.tim) filter (where s.d=5),
max(s.tim) filter (where s.d=6),
max(s.tim) filter (where s.d=7),
max(s.tim) filter (where s.d=8),
max(s.tim) filter (where s.d=9),
max(s.tim) filter (where s.d=10),
max(s.tim) filter (where s.d=11),
max(s.tim) filter (where s.d=12),
max(s.tim) filter (where s.d=13),
max(s.tim) filter (where s.d=14),
max(s.tim) filter (where s.d=15),
max(s.tim) filter (where s.d=16),
max(s.tim) filter (where s.d=17),
max(s.tim) filter (where s.d=18),
max(s.tim) filter (where s.d=19),
max(s.tim) filter (where s.d=20),
max(s.tim) filter (where s.d=21),
max(s.tim) filter (where s.d=22),
max(s.tim) filter (where s.d=23),
max(s.tim) filter (where s.d=24),
max(s.tim) filter (where s.d=25),
max(s.tim) filter (where s.d=26),
max(s.tim) filter (where s.d=27),
max(s.tim) filter (where s.d=28),
max(s.tim) filter (where s.d=29),
max(s.tim) filter (where s.d=30),
max(s.tim) filter (where s.d=31)
from (select e.smena, e.w_id, extract(day from e.data)::integer as d, sum(e.time) as tim
from accounts_dep.smena e where e.data>=TIMESTAMP '2024-03-01 00:00:00' and e.data<TIMESTAMP '2024-04-01 00:00:00' and e.smena>0 group by 1, 2, 3) s
group by s.smena, s.w_id;
SELECT pg_temp.check(NOT EXISTS ((SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena>0 AND month=3 AND year=2024 EXCEPT ALL SELECT * FROM sheet_before)
                                 UNION ALL (SELECT * FROM sheet_before EXCEPT ALL SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena>0 AND month=3 AND year=2024)),
                     'rebuilt shift rows are the rows of the entries');
-- when the table refuses the rows: the day whose hours do not fit a cell
select e.w_id as w, e.smena, e.data, sum(e.time) as tim, (select min(p.s_caption) from cmn_contractor.person p where p.id=e.w_id) as fio from accounts_dep.smena e where e.data>=TIMESTAMP '2024-03-01 00:00:00' and e.data<TIMESTAMP '2024-04-01 00:00:00' and e.smena>0 group by e.w_id, e.smena, e.data having sum(e.time) not between -32768 and 32767 order by e.data, e.w_id, e.smena limit 1;
ROLLBACK TO SAVEPOINT w;

-- H_Tabel of the sheet by shifts' workbook (one line per worker, also for two of one name)
select person.s_caption fio, sum(d1) as sd1, sum(d2) as sd2, sum(d3) as sd3, sum(d4) as sd4, sum(d5) as sd5, sum(d6) as sd6, sum(d7) as sd7, sum(d8) as sd8, sum(d9) as sd9, sum(d10) as sd10, sum(d11) as sd11, sum(d12) as sd12, sum(d13) as sd13, sum(d14) as sd14, sum(d15) as sd15, sum(d16) as sd16, sum(d17) as sd17, sum(d18) as sd18, sum(d19) as sd19, sum(d20) as sd20, sum(d21) as sd21, sum(d22) as sd22, sum(d23) as sd23, sum(d24) as sd24, sum(d25) as sd25, sum(d26) as sd26, sum(d27) as sd27, sum(d28) as sd28, sum(d29) as sd29, sum(d30) as sd30, sum(d31) as sd31
from accounts_dep.h_tabel, cmn_contractor.person person
where h_tabel.w_id=person.s_code::t_integer and month=3 and
year=2024
group by person.id, fio order by fio, person.id;

--------------------------------------------------------------------------------
-- Monthly time sheet window: year list, footer, piecework sheet, rebuild
--------------------------------------------------------------------------------
-- q_year
select distinct ht.year from accounts_dep.h_tabel ht order by year;

-- price, price7, price8, all_price (footer)
select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.cena>0 and s.kol_vo>0;
select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.cnt>0 and f.price>0 and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783);
select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.cnt>0 and f.price>0 and f.id_o=7778;
select case when t.s is null and t.f is null then null else (coalesce(t.s,0)+coalesce(t.f,0))::numeric(20,2) end as price from (select
(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.cena>0 and s.kol_vo>0) as s,
(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.cnt>0 and f.price>0) as f) t;
-- an empty part counts 0: a month of hour records alone has a total
SELECT pg_temp.check((select case when t.s is null and t.f is null then null else (coalesce(t.s,0)+coalesce(t.f,0))::numeric(20,2) end from (select
(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.cena>0 and s.kol_vo>0 and false) as s,
(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.cnt>0 and f.price>0) as f) t) = 3540.00,
                     'footer total of the hour records alone');

-- H_Tabel0 (piecework sheet)
select p.s_caption fio, p.id, h.i_type,
(select sum(s.time) from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.w_id=p.id) i_time,
(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.w_id=p.id) f_price,
(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.w_id=p.id) average_price,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id and i_type=0
group by p.id, p.s_caption, h.i_type
order by fio;

-- rebuild of the month's rows of hour records: under the month's lock the month's rows deleted and
-- written anew (without smena: the default makes them 0) from the records' sums per worker, kind,
-- night flag, group and day; they are the fixture's rows
SAVEPOINT w;
CREATE TEMP TABLE sheet_before AS SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena=0 AND month=3 AND year=2024;
select pg_advisory_xact_lock(7012, 202403);
delete from accounts_dep.h_tabel where smena=0 and month=3 and year=2024;
insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
select s.id_o, s.id_p, s.i_night, 3, 2024, s.id_nom,
max(s.tim) filter (where s.d=1),
max(s.tim) filter (where s.d=2),
max(s.tim) filter (where s.d=3),
max(s.tim) filter (where s.d=4),
max(s.tim) filter (where s.d=5),
max(s.tim) filter (where s.d=6),
max(s.tim) filter (where s.d=7),
max(s.tim) filter (where s.d=8),
max(s.tim) filter (where s.d=9),
max(s.tim) filter (where s.d=10),
max(s.tim) filter (where s.d=11),
max(s.tim) filter (where s.d=12),
max(s.tim) filter (where s.d=13),
max(s.tim) filter (where s.d=14),
max(s.tim) filter (where s.d=15),
max(s.tim) filter (where s.d=16),
max(s.tim) filter (where s.d=17),
max(s.tim) filter (where s.d=18),
max(s.tim) filter (where s.d=19),
max(s.tim) filter (where s.d=20),
max(s.tim) filter (where s.d=21),
max(s.tim) filter (where s.d=22),
max(s.tim) filter (where s.d=23),
max(s.tim) filter (where s.d=24),
max(s.tim) filter (where s.d=25),
max(s.tim) filter (where s.d=26),
max(s.tim) filter (where s.d=27),
max(s.tim) filter (where s.d=28),
max(s.tim) filter (where s.d=29),
max(s.tim) filter (where s.d=30),
max(s.tim) filter (where s.d=31)
from (select f.id_p, f.id_o, f.i_night, f.id_nom, extract(day from f.d_date)::integer as d, sum(f.cnt) as tim
from accounts_dep.fatigue f where f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.d_date<TIMESTAMP '2024-04-01 00:00:00' group by 1, 2, 3, 4, 5) s
group by s.id_p, s.id_o, s.i_night, s.id_nom;
SELECT pg_temp.check(NOT EXISTS ((SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena=0 AND month=3 AND year=2024 EXCEPT ALL SELECT * FROM sheet_before)
                                 UNION ALL (SELECT * FROM sheet_before EXCEPT ALL SELECT w_id, month, year, smena, i_type, i_night, id_nom, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31 FROM accounts_dep.h_tabel WHERE smena=0 AND month=3 AND year=2024)),
                     'rebuilt rows of hour records are the rows of the records');
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.h_tabel WHERE smena <> 0 AND i_type <> 0) = 0,
                     'rebuilt hour-record rows have smena 0');
-- when the table refuses the rows: a record without its keys, the day whose hours do not fit a cell
select f.id, f.d_date from accounts_dep.fatigue f where f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.d_date<TIMESTAMP '2024-04-01 00:00:00' and (f.id_p is null or f.id_o is null or f.i_night is null) order by f.d_date, f.id limit 1;
select f.id_p as w, f.d_date, sum(f.cnt) as tim, (select min(p.s_caption) from cmn_contractor.person p where p.id=f.id_p) as fio from accounts_dep.fatigue f where f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.d_date<TIMESTAMP '2024-04-01 00:00:00' group by f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date having sum(f.cnt) not between -32768 and 32767 order by f.d_date, f.id_p limit 1;
ROLLBACK TO SAVEPOINT w;

--------------------------------------------------------------------------------
-- Maintenance and average-piecework sheets by people
--------------------------------------------------------------------------------
-- H_Tabel7777
select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=h.i_night) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=h.i_night) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=h.i_night) average_price,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id and (i_type=7777 or i_type=7782 or i_type=7783)
group by p.id, p.s_caption, h.i_type, h.i_night
order by fio;

-- H_Tabel7778
select p.s_caption fio, p.id, h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night) average_price,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id and i_type=7778 
group by p.id, p.s_caption, h.i_type, h.i_night
order by fio;

--------------------------------------------------------------------------------
-- General and salary time sheets
--------------------------------------------------------------------------------
-- H_Tabel_all (general sheet)
select p.s_caption fio, p.id,
coalesce((select sum(s.time) from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.w_id=p.id),0)+
coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id),0) i_time,
coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where s.data<TIMESTAMP '2024-04-01 00:00:00' and s.data>=TIMESTAMP '2024-03-01 00:00:00' and s.w_id=p.id),0)+ 
coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id),0) f_price,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	
from  cmn_contractor.person p, accounts_dep.h_tabel h
where h.year=2024 and h.month=3 and h.w_id=p.id
group by p.id, p.s_caption
order by fio;

-- H_Tabel (salary sheet by nomenclature group): both sources kept, per worker
select slct.fio, slct.s_caption s_nom, slct.id id_nom, sum(slct.sum)::numeric(15,2) sum_all, (sum(slct.sum)/1.2)::numeric(15,2) sum_all_12 from 
(
    SELECT p.fio, p.id as id_p,
    i.s_caption,
    i.id,
    sum(nf.f_sum)::numeric(15,2) AS sum,
    nf.d_date
    FROM accounts_dep.v_nom_f nf,
    cmn_classifier.item i,
    accounts_dep.person p
    WHERE i.id = nf.id_nom AND p.id::numeric = nf.id_p::numeric and nf.d_date<TIMESTAMP '2024-04-01 00:00:00' and nf.d_date>=TIMESTAMP '2024-03-01 00:00:00' 
    GROUP BY i.id, i.s_caption, p.id, p.fio, nf.d_date
UNION ALL
    SELECT p.fio, p.id as id_p,
    i.s_caption,
    i.id,
    sum(ns.f_sum)::numeric(15,2) AS sum,
    ns.d_date
    FROM accounts_dep.v_nom_s ns,
    cmn_classifier.item i,
    accounts_dep.person p
    WHERE i.id::numeric = ns.id_nom::numeric AND p.id = ns.id_p and ns.d_date<TIMESTAMP '2024-04-01 00:00:00' and ns.d_date>=TIMESTAMP '2024-03-01 00:00:00' 
    GROUP BY i.id, i.s_caption, p.id, p.fio, ns.d_date
) slct  group by slct.fio, slct.id_p, slct.s_caption, slct.id order by slct.s_caption, slct.fio;

-- what the views carry: money per worker, group and day (every status counts,
-- as in all sheets: 8 x 1.255 + 5 x 1.255)
SELECT pg_temp.check((SELECT f_sum FROM accounts_dep.v_nom_s WHERE id_p = 101 AND id_nom = 20001 AND d_date = DATE '2024-03-05') = 16.315,
                     'piecework money by group and day');
SELECT pg_temp.check((SELECT f_sum FROM accounts_dep.v_nom_s WHERE id_p = 103 AND id_nom = 20001 AND d_date = DATE '2024-03-05') = 350,
                     'team entry money in the group of the main entry''s product');
SELECT pg_temp.check((SELECT f_sum FROM accounts_dep.v_nom_f WHERE id_p = 101 AND id_nom = 20001 AND d_date = DATE '2024-03-06') = 2880,
                     'hour-record money by group and day');

--------------------------------------------------------------------------------
-- Time sheet by nomenclature groups
--------------------------------------------------------------------------------
-- H_Tabel_7778

select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, 
case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and f.id_o=7778 and f.i_night=h.i_night) average_price,
(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where f3.d_date<TIMESTAMP '2024-04-01 00:00:00' and f3.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f3.id_nom=h.id_nom and f3.id_o=7778) f_price_nom,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	, p.id, h.i_type	
from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i
where h.year=2024 and h.month=3 and h.w_id=p.id and i_type=7778 and h.id_nom=i.id
group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption
order by s_nom, fio;

-- H_Tabel_7777

select distinct Trim(i.s_caption) as s_nom, Trim(p.s_caption) as fio, h.id_nom, 
case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night,
(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782) and f.i_night=h.i_night and f.id_nom=h.id_nom) i_time,
(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782) and f.i_night=h.i_night and f.id_nom=h.id_nom) f_price,
(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end 
from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_p=p.id and (f.id_o=7777 or f.id_o=7782) and f.i_night=h.i_night) average_price,
(select sum(coalesce(f3.cnt*f3.price,0))::numeric(10,2) from accounts_dep.fatigue f3 where f3.d_date<TIMESTAMP '2024-04-01 00:00:00' and f3.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f3.id_nom=h.id_nom and (f3.id_o=7777 or f3.id_o=7782)) f_price_nom,
sum(	h.d1	) as	d1	,	sum(	h.d2	) as	d2	,	sum(	h.d3	) as	d3	,	sum(	h.d4	) as	d4	,	sum(	h.d5	) as	d5	,	sum(	h.d6	) as	d6	,	sum(	h.d7	) as	d7	,	sum(	h.d8	) as	d8	,	sum(	h.d9	) as	d9	,	sum(	h.d10	) as	d10	,	sum(	h.d11	) as	d11	,	sum(	h.d12	) as	d12	,	sum(	h.d13	) as	d13	,	sum(	h.d14	) as	d14	,	sum(	h.d15	) as	d15	,	sum(	h.d16	) as	d16	,	sum(	h.d17	) as	d17	,	sum(	h.d18	) as	d18	,	sum(	h.d19	) as	d19	,	sum(	h.d20	) as	d20	,	sum(	h.d21	) as	d21	,	sum(	h.d22	) as	d22	,	sum(	h.d23	) as	d23	,	sum(	h.d24	) as	d24	,	sum(	h.d25	) as	d25	,	sum(	h.d26	) as	d26	,	sum(	h.d27	) as	d27	,	sum(	h.d28	) as	d28	,	sum(	h.d29	) as	d29	,	sum(	h.d30	) as	d30	,	sum(	h.d31	) as	d31	, p.id, h.i_type	
from  cmn_contractor.person p, accounts_dep.h_tabel h, cmn_classifier.item i
where h.year=2024 and h.month=3 and h.w_id=p.id and (i_type=7777 or i_type=7782 or i_type=7783) and h.id_nom=i.id
group by p.id, p.s_caption, h.i_type, h.i_night, h.id_nom, i.s_caption
order by s_nom, fio;

--------------------------------------------------------------------------------
-- Reports window: product quantities for Excel
--------------------------------------------------------------------------------
-- XLS_Rep
select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, color, izdel.massa*sum(smena.kol_vo-smena.brak) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper
where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<TIMESTAMP '2024-04-01 00:00:00' and smena.data>=TIMESTAMP '2024-03-01 00:00:00'
group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom;

--------------------------------------------------------------------------------
-- Worker reports (reports/PeriodReports.cpp)
--------------------------------------------------------------------------------
-- t_Report of "Отчет по рабочим"
select person.s_caption fio, smena.w_id, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo, vid_oper.vid, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, izdel.nom, izdel.id_nom, oper.naimen, smena.color,
coalesce(min(fg.f_sum7),0)::numeric(10,2) f_sum7, coalesce(min(fg.f_sum8),0)::numeric(10,2) f_sum8, coalesce(min(fw.f_sum78),0)::numeric(10,2) f_sum78
from cmn_contractor.person person, accounts_dep.vid_oper, accounts_dep.oper, accounts_dep.smena join accounts_dep.izdel on izdel.id=smena.i_id
left join (select f.id_p, f.id_nom, sum(f.cnt*f.price) filter (where f.id_o=7777) f_sum7, sum(f.cnt*f.price) filter (where f.id_o=7778) f_sum8
  from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' group by f.id_p, f.id_nom) fg on fg.id_p=smena.w_id and fg.id_nom=izdel.id_nom
left join (select f.id_p, sum(f.cnt*f.price) f_sum78 from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' group by f.id_p) fw on fw.id_p=smena.w_id
where smena.w_id=(case when person.s_code ~ '^-?[0-9]{1,9}$' then person.s_code::integer end) and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<TIMESTAMP '2024-04-01 00:00:00' and smena.data>=TIMESTAMP '2024-03-01 00:00:00'
group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, smena.color
order by fio, smena.w_id, izdel.nom, izdel.id_nom, oper.naimen, vid_oper.vid, smena.color;

-- w_Report of "Детальный отчет по рабочим"
select person.s_caption fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, sum(smena.time) as sum_time, sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena::numeric)::numeric(10,2) as summa, smena.color, sum(smena.prize::numeric*(smena.kol_vo-smena.brak)*smena.cena::numeric/100)::numeric(10,2) as s_prize,
coalesce(min(fw.f_sum7),0)::numeric(10,2) f_sum7, coalesce(min(fw.f_sum7_n),0)::numeric(10,2) f_sum7_n, coalesce(min(fw.f_sum8),0)::numeric(10,2) f_sum8, coalesce(min(fw.f_sum8_n),0)::numeric(10,2) f_sum8_n, coalesce(min(fw.f_sum7h),0)::numeric(10,2) f_sum7h, coalesce(min(fw.f_sum7h_n),0)::numeric(10,2) f_sum7h_n, coalesce(min(fw.f_sum8h),0)::numeric(10,2) f_sum8h, coalesce(min(fw.f_sum8h_n),0)::numeric(10,2) f_sum8h_n
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.vid_oper,accounts_dep.smena
left join (select f.id_p, sum(f.cnt*f.price) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=0) f_sum7, sum(f.cnt*f.price) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=1) f_sum7_n, sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=0) f_sum8, sum(f.cnt*f.price) filter (where f.id_o=7778 and f.i_night=1) f_sum8_n, sum(f.cnt) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=0) f_sum7h, sum(f.cnt) filter (where (f.id_o=7777 or f.id_o=7782 or f.id_o=7783) and f.i_night=1) f_sum7h_n, sum(f.cnt) filter (where f.id_o=7778 and f.i_night=0) f_sum8h, sum(f.cnt) filter (where f.id_o=7778 and f.i_night=1) f_sum8h_n
  from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' group by f.id_p) fw on fw.id_p=smena.w_id
where smena.o_id=oper.id and smena.w_id=(case when person.s_code ~ '^-?[0-9]{1,9}$' then person.s_code::integer end) and smena.i_id=izdel.id and oper.vid=vid_oper.id
and smena.data<TIMESTAMP '2024-04-01 00:00:00' and smena.data>=TIMESTAMP '2024-03-01 00:00:00'
group by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color
order by fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.color;

-- the report footers' hour money of every worker
select (select coalesce(sum(f.cnt*f.price),0)::numeric(15,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and (f.id_o=7777 or f.id_o=7782 or f.id_o=7783)),
(select coalesce(sum(f.cnt*f.price),0)::numeric(15,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<TIMESTAMP '2024-04-01 00:00:00' and f.d_date>=TIMESTAMP '2024-03-01 00:00:00' and f.id_o=7778);

--------------------------------------------------------------------------------
-- Product reports (reports/PeriodReports.cpp)
--------------------------------------------------------------------------------
-- t_Report of "Отчет по продукции"
select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid, izdel.nom, oper.naimen, smena.color, round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper
where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<TIMESTAMP '2024-04-01 00:00:00' and smena.data>=TIMESTAMP '2024-03-01 00:00:00'
group by izdel.nom, smena.color, oper.naimen, vid_oper.vid, izdel.massa
order by izdel.nom, oper.naimen, vid_oper.vid, smena.color, izdel.massa;

-- i_Report of "Детальный отчет по продукции"
select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk, sum((smena.kol_vo-smena.brak)*smena.cena::numeric) as summa, smena.color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass
from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.o_id=oper.id and smena.i_id=izdel.id and oper.vid=vid_oper.id
and smena.data<TIMESTAMP '2024-04-01 00:00:00' and smena.data>=TIMESTAMP '2024-03-01 00:00:00'
group by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa
order by izdel.nom, izdel.marka, vid_oper.vid, oper.naimen, smena.color, izdel.massa;

--------------------------------------------------------------------------------
-- Change history (monthclose/History.cpp, monthclose/Unit43.cpp)
--------------------------------------------------------------------------------
SAVEPOINT history;
DELETE FROM accounts_dep.change_log;
SET LOCAL application_name = 'tabel (administrators)';
UPDATE accounts_dep.smena SET kol_vo = kol_vo + 1 WHERE id = (SELECT min(id) FROM accounts_dep.smena);
UPDATE accounts_dep.smena SET kol_vo = kol_vo WHERE id = (SELECT min(id) FROM accounts_dep.smena);
SELECT pg_temp.check((SELECT count(*) FROM accounts_dep.change_log) = 1
                     AND (SELECT app_role FROM accounts_dep.change_log) = 'tabel (administrators)'
                     AND (SELECT old_values ? 'kol_vo' AND NOT old_values ? 'w_id' FROM accounts_dep.change_log),
                     'one history row per change, only the changed columns, none for a change of nothing');

-- the window's list: period, worker and table
select c.id, c.changed_at::timestamp(0) as changed_at, to_char(c.changed_at, 'DD.MM.YYYY HH24:MI:SS') as changed_text,
c.db_user, c.app_role, c.table_name, c.op::text as op, c.row_id, c.worker_id,
coalesce(p.fio, cp.s_caption, case when c.table_name = 'accounts_dep.person' then coalesce(c.new_values->>'fio', c.old_values->>'fio') end) as worker_name,
c.old_values::text as old_values, c.new_values::text as new_values
from accounts_dep.change_log c
left join accounts_dep.person p on p.id = c.worker_id
left join cmn_contractor.person cp on cp.id = c.worker_id and p.id is null
where c.changed_at >= DATE '2024-03-01'::date and c.changed_at < DATE '2099-01-01'::date
and c.worker_id = 101
and c.table_name = 'accounts_dep.smena'
order by c.id desc;

-- one entry's history
select c.id, c.changed_at::timestamp(0) as changed_at, to_char(c.changed_at, 'DD.MM.YYYY HH24:MI:SS') as changed_text,
c.db_user, c.app_role, c.table_name, c.op::text as op, c.row_id, c.worker_id,
coalesce(p.fio, cp.s_caption, case when c.table_name = 'accounts_dep.person' then coalesce(c.new_values->>'fio', c.old_values->>'fio') end) as worker_name,
c.old_values::text as old_values, c.new_values::text as new_values
from accounts_dep.change_log c
left join accounts_dep.person p on p.id = c.worker_id
left join cmn_contractor.person cp on cp.id = c.worker_id and p.id is null
where c.table_name = 'accounts_dep.smena' and c.row_id = 1
order by c.id;

-- the window's workers
select id, fio from accounts_dep.person order by fio, id;

-- the names of the workers, products, operations, kinds and groups the changes refer to
select 'w' as k, id::bigint as id, fio::text as name from accounts_dep.person where id = any('{1,2}'::bigint[])
union all select 'w', c.id::bigint, c.s_caption::text from cmn_contractor.person c where c.id = any('{1,2}'::bigint[])
  and not exists (select 1 from accounts_dep.person p where p.id = c.id)
union all select 'p', id::bigint, s_caption::text from cmn_gds_and_srv.gds_and_srv where id = any('{7777}'::bigint[])
union all select 'o', o.id::bigint, v.vid::text from accounts_dep.oper o join accounts_dep.vid_oper v on v.id = o.vid
  where o.id = any('{7777,7778}'::bigint[])
union all select 'k', id::bigint, vid::text from accounts_dep.vid_oper where id = any('{}'::bigint[])
union all select 'g', id::bigint, s_caption::text from cmn_classifier.item where id = any('{2}'::bigint[]);
ROLLBACK TO SAVEPOINT history;

--------------------------------------------------------------------------------
-- Shape of the products view the statements rely on
--------------------------------------------------------------------------------
SELECT pg_temp.check(NOT EXISTS (
  SELECT 1 FROM information_schema.columns
   WHERE table_schema = 'accounts_dep' AND table_name = 'izdel'
     AND column_name IN ('s_code', 's_caption', 'fio', 'price', 'cena', 'time', 'color')),
  'izdel exposes no column that the journal and reports name unqualified elsewhere');
SELECT pg_temp.check(NOT EXISTS (
  SELECT 1 FROM information_schema.columns
   WHERE table_schema = 'cmn_contractor' AND table_name = 'person' AND column_name = 'fio'),
  'cmn_contractor.person has no fio');

ROLLBACK;
