-- Triggers: what the client never writes itself (domain, times), what it must not change
-- (ids, owners, publishing state), the collection tree rules and the realtime feed.
--
-- Bulk inserts through the REST layer send NULL for keys missing from some rows of a
-- batch instead of the column default, so inserts fill such NULLs with the defaults.

-- Host of a URL in lower case, "www." kept as written; NULL when the text has no
-- scheme://host form. Lower-casing follows the database's character rules, so Cyrillic
-- hosts are folded too on a UTF-8 database.
create function private.url_host(url text)
  returns text
  language sql immutable
  set search_path = ''
  as $$
    select nullif(
      pg_catalog.lower(pg_catalog.substring(
        pg_catalog.btrim(url),
        '^[A-Za-z][A-Za-z0-9+.-]*://(?:[^/?#]*@)?(\[[^]/?#]*\]|[^/?#:]*)')),
      '')
  $$;

-- Whether a user may put cards into a collection: its owner or an editor of it.
create function private.can_edit_collection_as(p_user uuid, p_collection uuid)
  returns boolean
  language sql stable security definer
  set search_path = ''
  as $$
    select exists (select 1 from public.collections c
                    where c.id = p_collection and c.user_id = p_user)
        or exists (select 1 from public.collection_collaborators m
                    where m.collection_id = p_collection and m.user_id = p_user
                      and m.role = 'editor')
  $$;

create function private.bookmarks_before_write()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
declare
  rest public.bookmarks;
begin
  new.tags := pg_catalog.array_remove(coalesce(new.tags, '{}'), null);
  new.domain := private.url_host(new.url);

  if tg_op = 'INSERT' then
    new.created_at := coalesce(new.created_at, now());
    new.updated_at := now();
    new.url := coalesce(new.url, '');
    new.title := coalesce(new.title, '');
    new.type := coalesce(new.type, 'link');
    new.is_favorite := coalesce(new.is_favorite, false);
    new.sort_order := coalesce(new.sort_order, 0);
  else
    if new.id is distinct from old.id or new.user_id is distinct from old.user_id then
      raise exception 'The id and owner of a card cannot be changed'
        using errcode = '42501';
    end if;
    new.created_at := old.created_at;
    -- Link checks and reordering are bookkeeping: they leave "last modified" alone, so
    -- sorting by it does not reshuffle every card after a check.
    rest := new;
    rest.http_status := old.http_status;
    rest.last_checked_at := old.last_checked_at;
    rest.sort_order := old.sort_order;
    rest.domain := old.domain;
    rest.updated_at := old.updated_at;
    if rest is distinct from old then
      new.updated_at := now();
    else
      new.updated_at := old.updated_at;
    end if;
  end if;

  -- The card's owner must be able to edit the collection it lands in, whoever moves it;
  -- otherwise an editor could park someone else's card in a collection its owner
  -- cannot see. Checked on placement only, so a later role change freezes nothing.
  if new.collection_id is not null
     and (tg_op = 'INSERT' or new.collection_id is distinct from old.collection_id)
     and not private.can_edit_collection_as(new.user_id, new.collection_id) then
    raise exception 'This collection does not accept cards of this owner'
      using errcode = '42501';
  end if;
  return new;
end
$$;

create trigger bookmarks_before_write
  before insert or update on public.bookmarks
  for each row execute function private.bookmarks_before_write();

-- Refuses a parent that is not the owner's own collection or that would close a cycle.
-- Parent changes of one owner are serialised, so two concurrent moves cannot build a
-- cycle that neither sees alone.
create function private.check_collection_parent(p_id uuid, p_user uuid, p_parent uuid)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  perform pg_catalog.pg_advisory_xact_lock(
    pg_catalog.hashtext('public.collections.parent_id'), pg_catalog.hashtext(p_user::text));

  if not exists (select 1 from public.collections c
                  where c.id = p_parent and c.user_id = p_user) then
    raise exception 'A parent collection must be one of the owner''s own collections'
      using errcode = '23514';
  end if;

  if exists (
    with recursive ancestors (id, parent_id) as (
      select c.id, c.parent_id from public.collections c where c.id = p_parent
      union
      select c.id, c.parent_id
        from public.collections c join ancestors a on c.id = a.parent_id
    )
    select 1 from ancestors where ancestors.id = p_id
  ) then
    raise exception 'A collection cannot be nested inside itself or its own sub-collections'
      using errcode = '23514';
  end if;
end
$$;

revoke all on function private.check_collection_parent(uuid, uuid, uuid) from public;

create function private.collections_before_write()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
declare
  -- The procedures run as the table owner; direct requests run as an API role.
  direct_request constant boolean := current_user in ('anon', 'authenticated');
begin
  if tg_op = 'INSERT' then
    new.created_at := coalesce(new.created_at, now());
    new.updated_at := now();
    new.icon := coalesce(new.icon, 'folder');
    new.color := coalesce(new.color, '#6366f1');
    new.sort_order := coalesce(new.sort_order, 0);
    new.view_mode := coalesce(new.view_mode, 'list');
    -- Publishing happens only through make_collection_public/private. The client's write
    -- map always carries a possibly stale is_public, so it is ignored rather than refused.
    if direct_request then
      new.is_public := false;
      new.public_slug := null;
    else
      new.is_public := coalesce(new.is_public, new.public_slug is not null);
    end if;
  else
    if new.id is distinct from old.id or new.user_id is distinct from old.user_id then
      raise exception 'The id and owner of a collection cannot be changed'
        using errcode = '42501';
    end if;
    new.created_at := old.created_at;
    new.updated_at := now();
    if direct_request then
      new.is_public := old.is_public;
      new.public_slug := old.public_slug;
    end if;
  end if;

  if new.parent_id is not null
     and (tg_op = 'INSERT' or new.parent_id is distinct from old.parent_id) then
    perform private.check_collection_parent(new.id, new.user_id, new.parent_id);
  end if;
  return new;
end
$$;

create trigger collections_before_write
  before insert or update on public.collections
  for each row execute function private.collections_before_write();

-- Notes: the client's update re-sends id, card, owner and times; the owner-side columns
-- must stay as they are and the times are the backend's.
create function private.notes_before_write()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
begin
  if tg_op = 'INSERT' then
    new.created_at := coalesce(new.created_at, now());
    new.updated_at := now();
  else
    if new.id is distinct from old.id
       or new.bookmark_id is distinct from old.bookmark_id
       or new.user_id is distinct from old.user_id then
      raise exception 'The id, card and owner of a note cannot be changed'
        using errcode = '42501';
    end if;
    new.created_at := old.created_at;
    new.updated_at := now();
  end if;
  return new;
end
$$;

create trigger notes_before_write
  before insert or update on public.notes
  for each row execute function private.notes_before_write();

create function private.auto_tag_rules_before_write()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
begin
  new.tags := pg_catalog.array_remove(coalesce(new.tags, '{}'), null);
  if tg_op = 'INSERT' then
    new.created_at := coalesce(new.created_at, now());
    new.updated_at := now();
    new.enabled := coalesce(new.enabled, true);
    new.match_all := coalesce(new.match_all, true);
    new.sort_order := coalesce(new.sort_order, 0);
    new.conditions := coalesce(new.conditions, '[]'::jsonb);
  else
    if new.id is distinct from old.id or new.user_id is distinct from old.user_id then
      raise exception 'The id and owner of a rule cannot be changed'
        using errcode = '42501';
    end if;
    new.created_at := old.created_at;
    new.updated_at := now();
  end if;
  return new;
end
$$;

create trigger auto_tag_rules_before_write
  before insert or update on public.auto_tag_rules
  for each row execute function private.auto_tag_rules_before_write();

-- Tables without an update time: only the creation time is filled.
create function private.stamp_created_at()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
begin
  new.created_at := coalesce(new.created_at, now());
  return new;
end
$$;

create trigger bookmark_attachments_stamp
  before insert on public.bookmark_attachments
  for each row execute function private.stamp_created_at();
create trigger highlights_stamp
  before insert on public.highlights
  for each row execute function private.stamp_created_at();
create trigger collection_collaborators_stamp
  before insert on public.collection_collaborators
  for each row execute function private.stamp_created_at();
create trigger collection_invites_stamp
  before insert on public.collection_invites
  for each row execute function private.stamp_created_at();

-- Highlights of a PDF point at their attachment inside position_data; when the
-- attachment goes they point at nothing, whoever made them.
create function private.drop_attachment_highlights()
  returns trigger
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  delete from public.highlights h
   where h.bookmark_id = old.bookmark_id
     and h.position_data ->> 'attachment_id' = old.id::text;
  return null;
end
$$;

revoke all on function private.drop_attachment_highlights() from public;

create trigger bookmark_attachments_drop_highlights
  after delete on public.bookmark_attachments
  for each row execute function private.drop_attachment_highlights();

-- Change feed for the local realtime server, which LISTENs on "realtime_changes". The
-- payload mirrors a postgres_changes message: schema, table, type (INSERT, UPDATE or
-- DELETE), commit_timestamp, record (new row) and old_record (the whole old row, so
-- deletions can be matched against filters and access rules after the row is gone).
-- NOTIFY is delivered at commit, so rolled-back changes are never announced. The hosted
-- service reads the same changes from its publication instead.
create function private.notify_change()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
begin
  perform pg_catalog.pg_notify('realtime_changes', pg_catalog.json_build_object(
    'schema', tg_table_schema,
    'table', tg_table_name,
    'type', tg_op,
    'commit_timestamp',
      pg_catalog.to_char(now() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
    'record', case when tg_op <> 'DELETE' then pg_catalog.to_jsonb(new) end,
    'old_record', case when tg_op <> 'INSERT' then pg_catalog.to_jsonb(old) end)::text);
  return null;
end
$$;

create trigger collection_collaborators_notify
  after insert or update or delete on public.collection_collaborators
  for each row execute function private.notify_change();

revoke all on function private.url_host(text) from public;
revoke all on function private.can_edit_collection_as(uuid, uuid) from public;
-- Trigger bodies run as the requesting role, so it calls these helpers itself.
grant execute on function private.url_host(text) to authenticated, service_role;
grant execute on function private.can_edit_collection_as(uuid, uuid) to authenticated, service_role;
grant execute on function private.check_collection_parent(uuid, uuid, uuid)
  to authenticated, service_role;
revoke all on function private.bookmarks_before_write() from public;
revoke all on function private.collections_before_write() from public;
revoke all on function private.notes_before_write() from public;
revoke all on function private.auto_tag_rules_before_write() from public;
revoke all on function private.stamp_created_at() from public;
revoke all on function private.notify_change() from public;
