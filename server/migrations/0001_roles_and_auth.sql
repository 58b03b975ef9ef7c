-- Roles, the auth schema and the private helper schema.
--
-- The hosted service already provides the API roles, the auth schema with auth.users and
-- the auth.* claim helpers, and pgcrypto in schema "extensions". Everything here is
-- therefore created only when missing, and checked through the catalogs first: a plain
-- CREATE ... IF NOT EXISTS still demands CREATE rights on a schema we may not own there.

-- API roles, as the REST layer switches to them per request.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'anon') then
    create role anon nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'authenticated') then
    create role authenticated nologin noinherit;
  end if;
  if not exists (select 1 from pg_roles where rolname = 'service_role') then
    create role service_role nologin noinherit bypassrls;
  end if;
end
$$;

grant usage on schema public to anon, authenticated, service_role;

-- pgcrypto supplies the random bytes of invite tokens and public slugs.
do $$
begin
  if not exists (select 1 from pg_extension where extname = 'pgcrypto') then
    if not exists (select 1 from pg_namespace where nspname = 'extensions') then
      create schema extensions;
    end if;
    create extension pgcrypto with schema extensions;
  end if;
end
$$;

-- Identity: auth.users and the helpers that read the request's JWT claims.
do $$
begin
  if not exists (select 1 from pg_namespace where nspname = 'auth') then
    create schema auth;
    grant usage on schema auth to anon, authenticated, service_role;
  end if;

  if to_regclass('auth.users') is null then
    create table auth.users (
      id                 uuid primary key default gen_random_uuid(),
      email              text unique,
      encrypted_password text,
      email_confirmed_at timestamptz,
      last_sign_in_at    timestamptz,
      raw_app_meta_data  jsonb not null default '{}'::jsonb,
      raw_user_meta_data jsonb not null default '{}'::jsonb,
      created_at         timestamptz not null default now(),
      updated_at         timestamptz not null default now()
    );
    -- Nobody reaches user rows through the API; procedures read them as their owner.
    revoke all on table auth.users from public;
    grant all on table auth.users to service_role;
  end if;

  -- The claim helpers read both the per-claim setting of older REST layers and the
  -- whole claims object; an empty setting (left behind by a finished transaction) is
  -- treated as absent.
  if to_regprocedure('auth.uid()') is null then
    create function auth.uid() returns uuid
      language sql stable
      as $f$
        select coalesce(
          nullif(current_setting('request.jwt.claim.sub', true), ''),
          nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub'
        )::uuid
      $f$;
    grant execute on function auth.uid() to anon, authenticated, service_role;
  end if;

  if to_regprocedure('auth.role()') is null then
    create function auth.role() returns text
      language sql stable
      as $f$
        select coalesce(
          nullif(current_setting('request.jwt.claim.role', true), ''),
          nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role'
        )
      $f$;
    grant execute on function auth.role() to anon, authenticated, service_role;
  end if;

  if to_regprocedure('auth.email()') is null then
    create function auth.email() returns text
      language sql stable
      as $f$
        select coalesce(
          nullif(current_setting('request.jwt.claim.email', true), ''),
          nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'email'
        )
      $f$;
    grant execute on function auth.email() to anon, authenticated, service_role;
  end if;

  if to_regprocedure('auth.jwt()') is null then
    create function auth.jwt() returns jsonb
      language sql stable
      as $f$
        select coalesce(
          nullif(current_setting('request.jwt.claim', true), ''),
          nullif(current_setting('request.jwt.claims', true), '')
        )::jsonb
      $f$;
    grant execute on function auth.jwt() to anon, authenticated, service_role;
  end if;
end
$$;

-- Helpers that policies, triggers and procedures share. The REST layer exposes only
-- "public", so nothing here is callable as a remote procedure; policies still need
-- USAGE for the signed-in role.
create schema if not exists private;
revoke all on schema private from public;
grant usage on schema private to authenticated, service_role;

-- URL-safe random text (base64url without padding or line breaks) from n random bytes.
-- Built at migration time against whichever schema holds pgcrypto, so no search_path is
-- trusted.
do $$
declare
  crypto_schema text;
begin
  select n.nspname into strict crypto_schema
    from pg_extension e join pg_namespace n on n.oid = e.extnamespace
   where e.extname = 'pgcrypto';

  execute format($f$
    create or replace function private.random_token(n_bytes integer)
      returns text
      language sql volatile
      set search_path = ''
      as $body$
        select pg_catalog.rtrim(
          pg_catalog.translate(
            pg_catalog.encode(%I.gen_random_bytes(n_bytes), 'base64'), E'+/\n', '-_'),
          '=')
      $body$
  $f$, crypto_schema);
end
$$;

revoke all on function private.random_token(integer) from public;
