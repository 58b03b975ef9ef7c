-- Card procedures: trash, bulk changes, tags, link-check results and duplicates.
--
-- They run as the table owner (security definer) and therefore state their own access
-- rule in every statement:
--   * a card is editable by its owner and by the owner or an editor of its collection;
--   * cards the caller may not edit are skipped, like rows a direct update does not
--     match, so one read-only card in a selection does not sink the others;
--   * permanent deletion and the per-user views (tags, broken links, duplicates) touch the
--     caller's own cards only;
--   * a user_uuid argument must be the caller.

-- The signed-in user, or an error for anonymous calls.
create function private.require_uid()
  returns uuid
  language plpgsql stable
  set search_path = ''
  as $$
declare
  uid constant uuid := auth.uid();
begin
  if uid is null then
    raise exception 'Sign in first' using errcode = '42501';
  end if;
  return uid;
end
$$;

-- The signed-in user, who must be the one the caller names.
create function private.require_self(user_uuid uuid)
  returns uuid
  language plpgsql stable
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  if user_uuid is distinct from uid then
    raise exception 'This request may only name the signed-in user' using errcode = '42501';
  end if;
  return uid;
end
$$;

-- Tags in their first-seen order, without NULLs, empty texts or repeats.
create function private.clean_tags(tags text[])
  returns text[]
  language sql immutable
  set search_path = ''
  as $$
    select coalesce(pg_catalog.array_agg(u.tag order by u.first_seen), '{}')
      from (select t.tag, pg_catalog.min(t.ord) as first_seen
              from pg_catalog.unnest(tags) with ordinality as t (tag, ord)
             where t.tag is not null and t.tag <> ''
             group by t.tag) as u
  $$;

-- Appends the tags a card lacks, in the given order; existing tags stay as they are.
create function private.append_tags(bookmark_ids uuid[], new_tags text[])
  returns void
  language plpgsql
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
  wanted constant text[] := private.clean_tags(new_tags);
begin
  if pg_catalog.cardinality(wanted) = 0 then
    return;
  end if;
  update public.bookmarks b
     set tags = b.tags || array(select w.tag
                                  from pg_catalog.unnest(wanted) with ordinality as w (tag, ord)
                                 where not (w.tag = any (b.tags))
                                 order by w.ord)
   where b.id = any (bookmark_ids)
     and not (b.tags @> wanted)
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()));
end
$$;

create function public.soft_delete_bookmarks(bookmark_ids uuid[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  update public.bookmarks b
     set deleted_at = now()
   where b.id = any (bookmark_ids)
     and b.deleted_at is null
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()));
end
$$;

create function public.restore_bookmarks(bookmark_ids uuid[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  update public.bookmarks b
     set deleted_at = null
   where b.id = any (bookmark_ids)
     and b.deleted_at is not null
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()));
end
$$;

-- Only the caller's own cards, and only from the trash: a live card never disappears for
-- good in one step, and nobody destroys cards they do not own.
create function public.permanent_delete_bookmarks(bookmark_ids uuid[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  delete from public.bookmarks b
   where b.id = any (bookmark_ids)
     and b.user_id = uid
     and b.deleted_at is not null;
end
$$;

create function public.empty_trash()
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  delete from public.bookmarks b
   where b.user_id = uid
     and b.deleted_at is not null;
end
$$;

-- Moving into a collection needs edit rights on it, both for the caller (refused outright
-- otherwise) and for each card's owner (such cards are skipped). Taking a card out of
-- every collection is for the card's owner only: anyone else would lose sight of it.
create function public.bulk_move_bookmarks(bookmark_ids uuid[], target_collection_id uuid)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  if target_collection_id is not null
     and not private.can_edit_collection_as(uid, target_collection_id) then
    raise exception 'You cannot add cards to this collection' using errcode = '42501';
  end if;

  update public.bookmarks b
     set collection_id = target_collection_id
   where b.id = any (bookmark_ids)
     and b.collection_id is distinct from target_collection_id
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()))
     and (b.user_id = uid
          or (target_collection_id is not null
              and private.can_edit_collection_as(b.user_id, target_collection_id)));
end
$$;

create function public.bulk_add_tags(bookmark_ids uuid[], new_tags text[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  perform private.append_tags(bookmark_ids, new_tags);
end
$$;

create function public.append_tags_to_bookmarks(bookmark_ids uuid[], new_tags text[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  perform private.append_tags(bookmark_ids, new_tags);
end
$$;

create function public.bulk_set_favorite(bookmark_ids uuid[], favorite boolean)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  if favorite is null then
    raise exception 'favorite must be true or false' using errcode = '22023';
  end if;
  update public.bookmarks b
     set is_favorite = favorite
   where b.id = any (bookmark_ids)
     and b.is_favorite is distinct from favorite
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()));
end
$$;

-- sort_order becomes the 0-based position in the given list (the first position of an
-- id listed twice). The client sends its whole visible list, read-only cards included;
-- those are skipped.
create function public.reorder_bookmarks(bookmark_ids uuid[])
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  update public.bookmarks b
     set sort_order = o.pos
    from (select t.id, (pg_catalog.min(t.ord) - 1)::integer as pos
            from pg_catalog.unnest(bookmark_ids) with ordinality as t (id, ord)
           group by t.id) as o
   where b.id = o.id
     and b.sort_order is distinct from o.pos
     and (b.user_id = uid or b.collection_id in (select private.editable_collection_ids()));
end
$$;

-- Tag usage over the caller's live cards: most used first, then by name regardless of case.
create function public.get_user_tags(user_uuid uuid)
  returns table (tag text, count bigint)
  language plpgsql stable security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_self(user_uuid);
begin
  return query
    select t.tag, pg_catalog.count(distinct b.id)
      from public.bookmarks b
           cross join lateral pg_catalog.unnest(b.tags) as t (tag)
     where b.user_id = uid
       and b.deleted_at is null
     group by t.tag
     order by 2 desc, pg_catalog.lower(t.tag), t.tag;
end
$$;

-- Renames a tag on all the caller's cards, trashed ones included so that a restored card
-- agrees. A card that already had the new name keeps it once, at its first place. Names
-- compare exactly (case-sensitive), as the client's tag filters do.
create function public.rename_tag(user_uuid uuid, old_tag text, new_tag text)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_self(user_uuid);
  renamed constant text := pg_catalog.btrim(new_tag);
begin
  if old_tag is null or old_tag = '' or renamed is null or renamed = '' then
    raise exception 'Tag names cannot be empty' using errcode = '22023';
  end if;
  if renamed = old_tag then
    return;
  end if;

  update public.bookmarks b
     set tags = array(select u.tag
                        from pg_catalog.unnest(r.replaced) with ordinality as u (tag, ord)
                       where u.tag <> renamed
                          or u.ord = pg_catalog.array_position(r.replaced, renamed)
                       order by u.ord)
    from (select c.id, pg_catalog.array_replace(c.tags, old_tag, renamed) as replaced
            from public.bookmarks c
           where c.user_id = uid
             and c.tags @> array[old_tag]) as r
   where b.id = r.id;
end
$$;

-- Removes a tag from all the caller's cards, trashed ones included.
create function public.delete_tag(user_uuid uuid, tag_to_delete text)
  returns void
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_self(user_uuid);
begin
  update public.bookmarks b
     set tags = pg_catalog.array_remove(b.tags, tag_to_delete)
   where b.user_id = uid
     and b.tags @> array[tag_to_delete];
end
$$;

-- The caller's live cards whose last link check found a problem:
--   basic    - the page is gone (404, 410);
--   standard - any error answer (400 and above); also used for unknown modes;
--   strict   - error answers and links that gave no answer at all (status 0).
-- Most recently checked first.
create function public.get_broken_bookmarks(user_uuid uuid, check_mode text)
  returns setof public.bookmarks
  language plpgsql stable security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_self(user_uuid);
begin
  return query
    select b.*
      from public.bookmarks b
     where b.user_id = uid
       and b.deleted_at is null
       and b.http_status is not null
       and case check_mode
             when 'basic' then b.http_status in (404, 410)
             when 'strict' then b.http_status >= 400 or b.http_status = 0
             else b.http_status >= 400
           end
     order by b.last_checked_at desc nulls last, b.created_at desc, b.id;
end
$$;

-- Groups of the caller's live cards that share an address (compared exactly, ignoring
-- surrounding blanks), biggest group first. Ids run oldest first, so the client's
-- "keep the first" keeps the original.
create function public.find_duplicate_bookmarks()
  returns table (url text, bookmark_ids uuid[])
  language plpgsql stable security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
begin
  return query
    select d.address, d.ids
      from (select pg_catalog.btrim(b.url) as address,
                   pg_catalog.array_agg(b.id order by b.created_at, b.id) as ids
              from public.bookmarks b
             where b.user_id = uid
               and b.deleted_at is null
               and pg_catalog.btrim(b.url) <> ''
             group by pg_catalog.btrim(b.url)
            having pg_catalog.count(*) > 1) as d
     order by pg_catalog.cardinality(d.ids) desc, d.address;
end
$$;

revoke all on function private.require_uid() from public;
revoke all on function private.require_self(uuid) from public;
revoke all on function private.clean_tags(text[]) from public;
revoke all on function private.append_tags(uuid[], text[]) from public;

revoke all on function
  public.soft_delete_bookmarks(uuid[]),
  public.restore_bookmarks(uuid[]),
  public.permanent_delete_bookmarks(uuid[]),
  public.empty_trash(),
  public.bulk_move_bookmarks(uuid[], uuid),
  public.bulk_add_tags(uuid[], text[]),
  public.append_tags_to_bookmarks(uuid[], text[]),
  public.bulk_set_favorite(uuid[], boolean),
  public.reorder_bookmarks(uuid[]),
  public.get_user_tags(uuid),
  public.rename_tag(uuid, text, text),
  public.delete_tag(uuid, text),
  public.get_broken_bookmarks(uuid, text),
  public.find_duplicate_bookmarks()
  from public, anon, authenticated;

grant execute on function
  public.soft_delete_bookmarks(uuid[]),
  public.restore_bookmarks(uuid[]),
  public.permanent_delete_bookmarks(uuid[]),
  public.empty_trash(),
  public.bulk_move_bookmarks(uuid[], uuid),
  public.bulk_add_tags(uuid[], text[]),
  public.append_tags_to_bookmarks(uuid[], text[]),
  public.bulk_set_favorite(uuid[], boolean),
  public.reorder_bookmarks(uuid[]),
  public.get_user_tags(uuid),
  public.rename_tag(uuid, text, text),
  public.delete_tag(uuid, text),
  public.get_broken_bookmarks(uuid, text),
  public.find_duplicate_bookmarks()
  to authenticated;
