-- The SQL Server functions the module's statements call, defined on PostgreSQL so the texts run
-- there unchanged. The module creates them when it connects to a database that lacks this
-- version (each carries the comment 'dividirconta 1'); psql users may run this file by hand.
--
-- ROUND(x, d, f) cuts as Trunc2 and the SQLite function do: x * 10^d snapped to 15 significant
-- digits (the float-to-numeric cast prints "%.15g"), cut or rounded half away from zero, then
-- divided by 10^d in double precision. Values whose scaled form would leave the double range
-- come back unchanged. The bodies are single expressions, so the planner inlines them into the
-- statement (a call of a function it cannot inline costs a plan of the body per statement);
-- that is why ROUND spells its null test out instead of being STRICT. No ';' inside a body:
-- the script is split at line ends.

CREATE OR REPLACE FUNCTION isnull(anycompatible, anycompatible)
    RETURNS anycompatible
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT COALESCE($1, $2)';
COMMENT ON FUNCTION isnull(anycompatible, anycompatible) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(double precision, integer, integer)
    RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$
SELECT CASE
    WHEN $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN NULL
    WHEN $1 IN ('Infinity', '-Infinity', 'NaN') THEN $1
    WHEN $2 >= 0 THEN
        CASE WHEN abs($1) > '1.7976931348623157e308'::double precision / 10::double precision ^ least($2, 308) THEN $1
             WHEN $3 <> 0 THEN trunc(($1 * 10::double precision ^ least($2, 308))::numeric)::double precision / 10::double precision ^ least($2, 308)
             ELSE round(($1 * 10::double precision ^ least($2, 308))::numeric)::double precision / 10::double precision ^ least($2, 308)
        END
    WHEN abs($1) < 1e-290 THEN 0
    WHEN $3 <> 0 THEN trunc(($1 / 10::double precision ^ least(-$2, 308))::numeric)::double precision * 10::double precision ^ least(-$2, 308)
    ELSE round(($1 / 10::double precision ^ least(-$2, 308))::numeric)::double precision * 10::double precision ^ least(-$2, 308)
END
$$;
COMMENT ON FUNCTION round(double precision, integer, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(numeric, integer, integer)
    RETURNS numeric
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT CASE WHEN $3 IS NULL THEN NULL WHEN $3 <> 0 THEN trunc($1, $2) ELSE round($1, $2) END';
COMMENT ON FUNCTION round(numeric, integer, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION round(double precision, integer)
    RETURNS double precision
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS 'SELECT round($1, $2, 0)';
COMMENT ON FUNCTION round(double precision, integer) IS 'dividirconta 1';

CREATE OR REPLACE FUNCTION charindex(text, text, integer DEFAULT 1)
    RETURNS integer
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
    AS $$
SELECT CASE
    WHEN $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN NULL
    WHEN $1 = '' THEN 0
    WHEN $3 <= 1 THEN strpos($2, $1)
    WHEN strpos(substr($2, $3), $1) = 0 THEN 0
    ELSE strpos(substr($2, $3), $1) + $3 - 1
END
$$;
COMMENT ON FUNCTION charindex(text, text, integer) IS 'dividirconta 1';
