-- Helpers for the SQL tests, loaded once after the migrations.
--
-- Every test file sets its own "test.salt" first, so the users it creates by name are
-- unique to that file and files never see each other's data. Switching identity lasts
-- until the end of the current transaction: in autocommit mode that is the end of the
-- DO block, so each block starts by saying who it acts as.

create schema test;
grant usage on schema test to public;
-- A second connection from inside a test, for concurrency and notifications.
create extension dblink with schema test;

create function test.uid(p_name text)
  returns uuid
  language sql stable
  as $$ select md5(current_setting('test.salt') || ':' || p_name)::uuid $$;

create function test.email(p_name text)
  returns text
  language sql stable
  as $$ select p_name || '.' || left(current_setting('test.salt'), 8) || '@example.test' $$;

create function test.make_user(p_name text)
  returns uuid
  language sql security definer
  as $$
    insert into auth.users (id, email) values (test.uid(p_name), test.email(p_name))
    on conflict (id) do nothing;
    select test.uid(p_name);
  $$;

-- Act as a signed-in user, the way the REST layer sets up a request.
create function test.act_as(p_name text)
  returns void
  language plpgsql
  as $$
begin
  perform set_config('role', 'authenticated', true);
  perform set_config('request.jwt.claims',
    json_build_object('sub', test.uid(p_name), 'role', 'authenticated')::text, true);
end
$$;

create function test.act_anon()
  returns void
  language plpgsql
  as $$
begin
  perform set_config('role', 'anon', true);
  perform set_config('request.jwt.claims', '{"role":"anon"}', true);
end
$$;

-- Back to the superuser, without claims.
create function test.act_admin()
  returns void
  language plpgsql
  as $$
begin
  perform set_config('role', 'none', true);
  perform set_config('request.jwt.claims', '', true);
end
$$;

create function test.ok(p_condition boolean, p_label text)
  returns void
  language plpgsql
  as $$
begin
  if p_condition is not true then
    raise exception 'FAILED: %', p_label;
  end if;
end
$$;

create function test.eq(p_actual anycompatible, p_expected anycompatible, p_label text)
  returns void
  language plpgsql
  as $$
begin
  if p_actual is distinct from p_expected then
    raise exception 'FAILED: %: expected %, got %', p_label, p_expected, p_actual;
  end if;
end
$$;

-- Runs a statement that must fail, with the given SQLSTATE when one is named. Its
-- effects are rolled back either way.
create function test.fails(p_sql text, p_sqlstate text, p_label text)
  returns void
  language plpgsql
  as $$
begin
  begin
    execute p_sql;
  exception when others then
    if p_sqlstate is null or sqlstate = p_sqlstate then
      return;
    end if;
    raise exception 'FAILED: %: expected SQLSTATE %, got % (%)',
      p_label, p_sqlstate, sqlstate, sqlerrm;
  end;
  raise exception 'FAILED: %: expected an error, but it succeeded', p_label;
end
$$;

-- Number of rows a query returns, as the current role sees them.
create function test.rows(p_sql text)
  returns bigint
  language plpgsql
  as $$
declare
  n bigint;
begin
  execute 'select count(*) from (' || p_sql || ') as q' into n;
  return n;
end
$$;

grant execute on all functions in schema test to public;
