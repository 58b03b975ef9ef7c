-- Bookkeeping of the local auth endpoints: sessions, rotating refresh tokens, PKCE flow
-- state and the one-time tokens of e-mail links. Only the server's own connection reads
-- these tables; the API roles get nothing.

alter table auth.users add column if not exists confirmation_sent_at timestamptz;
alter table auth.users add column if not exists recovery_sent_at timestamptz;
alter table auth.users add column if not exists identity_id uuid not null default gen_random_uuid();

create table if not exists auth.sessions (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index if not exists sessions_user_idx on auth.sessions (user_id);

-- Tokens are kept as SHA-256 digests; the plain token exists only in the client's hands.
create table if not exists auth.refresh_tokens (
  token_hash  text primary key,
  session_id  uuid not null references auth.sessions (id) on delete cascade,
  user_id     uuid not null references auth.users (id) on delete cascade,
  parent_hash text,
  -- The plain token of the child, kept only so that a retry within the reuse interval
  -- gets the same answer; cleared once that interval is over.
  child_token text,
  revoked_at  timestamptz,
  created_at  timestamptz not null default now()
);
create index if not exists refresh_tokens_session_idx on auth.refresh_tokens (session_id);

create table if not exists auth.flow_state (
  id                    uuid primary key default gen_random_uuid(),
  user_id               uuid not null references auth.users (id) on delete cascade,
  auth_code             uuid not null unique default gen_random_uuid(),
  code_challenge        text not null,
  code_challenge_method text not null check (code_challenge_method in ('s256', 'plain')),
  authentication_method text not null,
  -- Set once the e-mail link was followed; only then may the code be exchanged.
  auth_code_issued_at   timestamptz,
  created_at            timestamptz not null default now()
);

create table if not exists auth.one_time_tokens (
  token_hash    text primary key,
  user_id       uuid not null references auth.users (id) on delete cascade,
  token_type    text not null check (token_type in ('signup', 'recovery', 'email_change')),
  flow_state_id uuid references auth.flow_state (id) on delete cascade,
  new_email     text,
  created_at    timestamptz not null default now()
);
create index if not exists one_time_tokens_user_idx on auth.one_time_tokens (user_id, token_type);

revoke all on auth.sessions, auth.refresh_tokens, auth.flow_state, auth.one_time_tokens
  from public, anon, authenticated;
