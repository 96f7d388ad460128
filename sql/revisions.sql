-- Price revisions: a norm tier holds from its date on. d_from is the first day of the tier; null means
-- from the beginning (every tier made before revisions existed, and every tier of a new operation).
-- The tiers of an operation in force on a day D are those with the latest d_from not after D (the null
-- ones while none is). Running it again changes nothing.

SET client_min_messages = warning;

ALTER TABLE accounts_dep.norm ADD COLUMN IF NOT EXISTS d_from date;

-- the tier sets of one operation by date, for pricing an entry of a day
CREATE INDEX IF NOT EXISTS norm_o_from ON accounts_dep.norm (o_id, d_from);

-- The first day of the operation's tier set in force on day d; null: the tiers from the beginning.
CREATE OR REPLACE FUNCTION accounts_dep.norm_from(o integer, d date) RETURNS date
  LANGUAGE sql STABLE AS $$
  SELECT max(n.d_from) FROM accounts_dep.norm n WHERE n.o_id = o AND n.d_from <= d
$$;
