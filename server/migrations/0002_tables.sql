-- Tables, constraints and indexes.
--
-- Instants the backend sets (created_at, updated_at, deleted_at) are timestamptz. The three
-- clock columns the client writes as local wall-clock text without an offset (remind_at,
-- cached_at, last_checked_at) are timestamp without time zone, so they read back exactly as
-- written whatever the session time zone is.

create table public.collections (
  id          uuid primary key default gen_random_uuid(),
  user_id     uuid not null default auth.uid() references auth.users (id) on delete cascade,
  -- Deleting a parent lifts its sub-collections to the top level.
  parent_id   uuid references public.collections (id) on delete set null,
  name        text not null check (pg_catalog.btrim(name) <> ''),
  description text,
  icon        text not null default 'folder',
  color       text not null default '#6366f1',
  sort_order  integer not null default 0,
  is_public   boolean not null default false,
  public_slug text unique,
  view_mode   text not null default 'list',
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now(),
  constraint collections_not_own_parent check (parent_id is distinct from id),
  constraint collections_public_has_slug check (is_public = (public_slug is not null))
);

create index collections_user_sort_idx on public.collections (user_id, sort_order);
create index collections_parent_idx on public.collections (parent_id);

create table public.bookmarks (
  id              uuid primary key default gen_random_uuid(),
  user_id         uuid not null default auth.uid() references auth.users (id) on delete cascade,
  -- Cards of a deleted collection become unsorted.
  collection_id   uuid references public.collections (id) on delete set null,
  url             text not null default '',
  title           text not null default '',
  description     text,
  excerpt         text,
  cover_image_url text,
  favicon_url     text,
  type            text not null default 'link'
                  check (type in ('link', 'article', 'image', 'video', 'document', 'note')),
  tags            text[] not null default '{}',
  is_favorite     boolean not null default false,
  sort_order      integer not null default 0,
  domain          text,
  created_at      timestamptz not null default now(),
  updated_at      timestamptz not null default now(),
  deleted_at      timestamptz,
  full_text       text,
  cached_html     text,
  cached_at       timestamp without time zone,
  last_checked_at timestamp without time zone,
  http_status     integer,
  file_path       text,
  file_name       text,
  file_size       bigint,
  file_mime       text,
  remind_at       timestamp without time zone,
  source          text,
  source_id       text,
  -- A plain constraint on exactly these columns, so that an upsert naming them as its
  -- conflict target finds it. NULL source ids never collide.
  constraint bookmarks_user_source_key unique (user_id, source_id)
);

-- Live-card lists: per owner, in each order the client asks for.
create index bookmarks_user_created_idx on public.bookmarks (user_id, created_at desc)
  where deleted_at is null;
create index bookmarks_user_updated_idx on public.bookmarks (user_id, updated_at desc)
  where deleted_at is null;
create index bookmarks_user_title_idx on public.bookmarks (user_id, title)
  where deleted_at is null;
create index bookmarks_user_domain_idx on public.bookmarks (user_id, domain)
  where deleted_at is null;
create index bookmarks_user_type_idx on public.bookmarks (user_id, type)
  where deleted_at is null;
create index bookmarks_user_favorite_idx on public.bookmarks (user_id, created_at desc)
  where deleted_at is null and is_favorite;
-- Also serves the SET NULL when a collection goes, so it covers trashed cards too.
create index bookmarks_collection_idx on public.bookmarks (collection_id, created_at desc);
create index bookmarks_tags_idx on public.bookmarks using gin (tags);
create index bookmarks_user_trash_idx on public.bookmarks (user_id, deleted_at desc)
  where deleted_at is not null;
create index bookmarks_user_remind_idx on public.bookmarks (user_id, remind_at)
  where remind_at is not null and deleted_at is null;
create index bookmarks_user_status_idx on public.bookmarks (user_id, http_status)
  where http_status is not null and deleted_at is null;

create table public.collection_collaborators (
  collection_id uuid not null references public.collections (id) on delete cascade,
  user_id       uuid not null references auth.users (id) on delete cascade,
  role          text not null check (role in ('viewer', 'editor')),
  invited_by    uuid references auth.users (id) on delete set null,
  created_at    timestamptz not null default now(),
  primary key (collection_id, user_id)
);

create index collection_collaborators_user_idx on public.collection_collaborators (user_id);

-- One-time invite links. Reached only through the sharing procedures.
create table public.collection_invites (
  token         text primary key,
  collection_id uuid not null references public.collections (id) on delete cascade,
  role          text not null check (role in ('viewer', 'editor')),
  created_by    uuid not null references auth.users (id) on delete cascade,
  created_at    timestamptz not null default now(),
  expires_at    timestamptz not null,
  used_at       timestamptz,
  used_by       uuid references auth.users (id) on delete set null,
  constraint collection_invites_used_together check ((used_at is null) = (used_by is null))
);

create index collection_invites_collection_idx on public.collection_invites (collection_id);

create table public.notes (
  id              uuid primary key default gen_random_uuid(),
  bookmark_id     uuid not null references public.bookmarks (id) on delete cascade,
  user_id         uuid not null default auth.uid() references auth.users (id) on delete cascade,
  content         text not null,
  highlight_text  text,
  highlight_color text,
  created_at      timestamptz not null default now(),
  updated_at      timestamptz not null default now()
);

create index notes_bookmark_created_idx on public.notes (bookmark_id, created_at desc);
create index notes_user_idx on public.notes (user_id);

create table public.bookmark_attachments (
  id          uuid primary key default gen_random_uuid(),
  bookmark_id uuid not null references public.bookmarks (id) on delete cascade,
  user_id     uuid not null default auth.uid() references auth.users (id) on delete cascade,
  -- Object path in the storage bucket: "<uploader id>/<uuid>[.ext]".
  path        text not null unique,
  name        text not null,
  size        bigint,
  mime        text,
  created_at  timestamptz not null default now()
);

create index bookmark_attachments_bookmark_created_idx
  on public.bookmark_attachments (bookmark_id, created_at);
create index bookmark_attachments_user_idx on public.bookmark_attachments (user_id);

create table public.highlights (
  id            uuid primary key default gen_random_uuid(),
  bookmark_id   uuid not null references public.bookmarks (id) on delete cascade,
  user_id       uuid not null default auth.uid() references auth.users (id) on delete cascade,
  text          text not null,
  note          text,
  color         text,
  -- The reader accepts only an object here.
  position_data jsonb check (position_data is null or jsonb_typeof(position_data) = 'object'),
  created_at    timestamptz not null default now()
);

create index highlights_bookmark_created_idx on public.highlights (bookmark_id, created_at desc);
create index highlights_user_idx on public.highlights (user_id);
create index highlights_attachment_idx on public.highlights ((position_data ->> 'attachment_id'))
  where position_data ? 'attachment_id';

create table public.auto_tag_rules (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name       text not null,
  enabled    boolean not null default true,
  match_all  boolean not null default true,
  sort_order integer not null default 0,
  -- A list of {field, operator, value} objects.
  conditions jsonb not null default '[]'::jsonb check (jsonb_typeof(conditions) = 'array'),
  tags       text[] not null default '{}',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create index auto_tag_rules_user_order_idx
  on public.auto_tag_rules (user_id, sort_order, created_at);
