-- Statement time-outs of the API roles, as the hosted service sets them: a request that
-- runs away (a pathological regular expression, say) is stopped instead of holding a
-- pooled connection for minutes. The server applies the setting of the role a request runs
-- as at the start of its transaction (a role switch alone does not read role settings).

alter role anon set statement_timeout = '3s';
alter role authenticated set statement_timeout = '8s';

-- The time-out a role's settings name, or the current one.
create or replace function private.role_statement_timeout(p_role text)
  returns text
  language sql stable security definer
  set search_path = ''
  as $$
    select coalesce(
      (select pg_catalog.substr(s.setting, pg_catalog.length('statement_timeout=') + 1)
         from pg_catalog.pg_db_role_setting d
              join pg_catalog.pg_roles r on r.oid = d.setrole
              cross join lateral pg_catalog.unnest(d.setconfig) as s (setting)
        where r.rolname = p_role
          and d.setdatabase in (0, (select db.oid from pg_catalog.pg_database db
                                     where db.datname = pg_catalog.current_database()))
          and s.setting like 'statement\_timeout=%'
        order by d.setdatabase desc
        limit 1),
      pg_catalog.current_setting('statement_timeout'))
  $$;

revoke all on function private.role_statement_timeout(text) from public;
grant execute on function private.role_statement_timeout(text) to anon, authenticated, service_role;
