-- The file bucket and the realtime publication.
--
-- The hosted service keeps object metadata in storage.buckets and storage.objects and
-- decides access by policies on storage.objects. The local server uses the same two tables
-- (the same columns, as far as they matter here); they are created only when missing.

do $$
begin
  if not exists (select 1 from pg_namespace where nspname = 'storage') then
    create schema storage;
    grant usage on schema storage to anon, authenticated, service_role;
  end if;

  if to_regclass('storage.buckets') is null then
    create table storage.buckets (
      id                 text primary key,
      name               text not null unique,
      owner              uuid,
      public             boolean not null default false,
      file_size_limit    bigint,
      allowed_mime_types text[],
      created_at         timestamptz not null default now(),
      updated_at         timestamptz not null default now()
    );
    -- Bucket rows are configuration: no policies, so only the service role reaches them.
    alter table storage.buckets enable row level security;
    grant all on table storage.buckets to service_role;
  end if;

  if to_regclass('storage.objects') is null then
    create table storage.objects (
      id               uuid primary key default gen_random_uuid(),
      bucket_id        text references storage.buckets (id),
      name             text,
      owner            uuid,
      created_at       timestamptz default now(),
      updated_at       timestamptz default now(),
      last_accessed_at timestamptz default now(),
      metadata         jsonb,
      path_tokens      text[] generated always as (pg_catalog.string_to_array(name, '/')) stored,
      version          text,
      constraint objects_bucket_name_key unique (bucket_id, name)
    );
    alter table storage.objects enable row level security;
    grant select, insert, update, delete on table storage.objects to authenticated;
    grant all on table storage.objects to service_role;
  end if;

  if to_regprocedure('storage.foldername(text)') is null then
    -- The folders of an object path, without the file name.
    create function storage.foldername(name text)
      returns text[]
      language sql immutable
      set search_path = ''
      as $f$
        select parts[1:pg_catalog.array_length(parts, 1) - 1]
          from pg_catalog.string_to_array(name, '/') as parts
      $f$;
    grant execute on function storage.foldername(text) to anon, authenticated, service_role;
  end if;
end
$$;

-- Private bucket; the client refuses files over 25 MiB before uploading, and so does the
-- bucket.
insert into storage.buckets (id, name, public, file_size_limit)
values ('bookmark-files', 'bookmark-files', false, 26214400)
on conflict (id) do nothing;

-- Whether the caller may read the object behind an attachment row they can see.
create function private.attachment_path_readable(p_path text)
  returns boolean
  language sql stable security definer
  set search_path = ''
  as $$
    select exists (
      select 1 from public.bookmark_attachments a
       where a.path = p_path
         and (a.user_id = auth.uid() or private.card_is_readable(a.bookmark_id)))
  $$;

revoke all on function private.attachment_path_readable(text) from public;
grant execute on function private.attachment_path_readable(text) to authenticated, service_role;

-- Objects live under "<uploader id>/": everyone writes and removes in their own folder
-- only, and reads their own folder plus the files attached to cards they can read (a
-- member opening a shared card's file).
create policy bookmark_files_select on storage.objects
  for select to authenticated
  using (bucket_id = 'bookmark-files'
         and ((storage.foldername(name))[1] = (select auth.uid())::text
              or private.attachment_path_readable(name)));

create policy bookmark_files_insert on storage.objects
  for insert to authenticated
  with check (bucket_id = 'bookmark-files'
              and (storage.foldername(name))[1] = (select auth.uid())::text);

create policy bookmark_files_delete on storage.objects
  for delete to authenticated
  using (bucket_id = 'bookmark-files'
         and (storage.foldername(name))[1] = (select auth.uid())::text);

-- Membership changes reach the hosted realtime service through its publication (the local
-- server gets them from the notify trigger). The whole old row goes into the log, so a
-- deletion still names the collection and the member.
alter table public.collection_collaborators replica identity full;

do $$
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
  if not exists (select 1 from pg_publication_tables
                  where pubname = 'supabase_realtime'
                    and schemaname = 'public'
                    and tablename = 'collection_collaborators') then
    alter publication supabase_realtime add table public.collection_collaborators;
  end if;
end
$$;
