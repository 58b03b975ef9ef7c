-- The card procedures that name cards answer which of them the caller was allowed to act on.
--
-- They skip the cards the caller may not change, like rows a direct update does not match,
-- and used to return nothing: a client could not tell "done" from "refused" and reported
-- every refusal as success. Each now returns the named cards its rule lets through (changed
-- now, or already in the asked-for state); every other id was refused, or names no card.
-- The rules themselves are unchanged.

drop function public.soft_delete_bookmarks(uuid[]);
drop function public.restore_bookmarks(uuid[]);
drop function public.permanent_delete_bookmarks(uuid[]);
drop function public.bulk_move_bookmarks(uuid[], uuid);
drop function public.bulk_add_tags(uuid[], text[]);
drop function public.append_tags_to_bookmarks(uuid[], text[]);
drop function public.bulk_set_favorite(uuid[], boolean);
drop function private.append_tags(uuid[], text[]);

-- The named cards the caller may change (owner, or owner or editor of their collection), locked
-- until the end of the transaction so that the rule still holds when they are written.
create function private.editable_cards(bookmark_ids uuid[])
  returns uuid[]
  language sql volatile
  set search_path = ''
  as $$
    select coalesce(pg_catalog.array_agg(e.id), '{}')
      from (select b.id
              from public.bookmarks b
             where b.id = any (bookmark_ids)
               and (b.user_id = private.require_uid()
                    or b.collection_id in (select private.editable_collection_ids()))
               for update of b) as e
  $$;

create function private.append_tags(bookmark_ids uuid[], new_tags text[])
  returns uuid[]
  language plpgsql
  set search_path = ''
  as $$
declare
  wanted constant text[] := private.clean_tags(new_tags);
  allowed constant uuid[] := private.editable_cards(bookmark_ids);
begin
  if pg_catalog.cardinality(wanted) > 0 then
    update public.bookmarks b
       set tags = b.tags || array(select w.tag
                                    from pg_catalog.unnest(wanted) with ordinality as w (tag, ord)
                                   where not (w.tag = any (b.tags))
                                   order by w.ord)
     where b.id = any (allowed)
       and not (b.tags @> wanted);
  end if;
  return allowed;
end
$$;

create function public.soft_delete_bookmarks(bookmark_ids uuid[])
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  allowed constant uuid[] := private.editable_cards(bookmark_ids);
begin
  update public.bookmarks b
     set deleted_at = now()
   where b.id = any (allowed)
     and b.deleted_at is null;
  return allowed;
end
$$;

create function public.restore_bookmarks(bookmark_ids uuid[])
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  allowed constant uuid[] := private.editable_cards(bookmark_ids);
begin
  update public.bookmarks b
     set deleted_at = null
   where b.id = any (allowed)
     and b.deleted_at is not null;
  return allowed;
end
$$;

-- Only the caller's own cards, and only from the trash: a live card never disappears for
-- good in one step, and nobody destroys cards they do not own.
create function public.permanent_delete_bookmarks(bookmark_ids uuid[])
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
  deleted uuid[];
begin
  with gone as (
    delete from public.bookmarks b
     where b.id = any (bookmark_ids)
       and b.user_id = uid
       and b.deleted_at is not null
    returning b.id)
  select coalesce(pg_catalog.array_agg(gone.id), '{}') into deleted from gone;
  return deleted;
end
$$;

-- Moving into a collection needs edit rights on it, both for the caller (refused outright
-- otherwise) and for each card's owner (such cards are skipped). Taking a card out of
-- every collection is for the card's owner only: anyone else would lose sight of it.
create function public.bulk_move_bookmarks(bookmark_ids uuid[], target_collection_id uuid)
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  uid constant uuid := private.require_uid();
  editable uuid[];
  allowed uuid[];
begin
  if target_collection_id is not null
     and not private.can_edit_collection_as(uid, target_collection_id) then
    raise exception 'You cannot add cards to this collection' using errcode = '42501';
  end if;

  -- Worked out once: inside the condition below the (volatile) check would run per row.
  editable := private.editable_cards(bookmark_ids);
  select coalesce(pg_catalog.array_agg(b.id), '{}') into allowed
    from public.bookmarks b
   where b.id = any (editable)
     and (b.user_id = uid
          or b.collection_id is not distinct from target_collection_id
          or (target_collection_id is not null
              and private.can_edit_collection_as(b.user_id, target_collection_id)
              and private.card_may_move_to(b.user_id, b.collection_id, target_collection_id)));

  update public.bookmarks b
     set collection_id = target_collection_id
   where b.id = any (allowed)
     and b.collection_id is distinct from target_collection_id;
  return allowed;
end
$$;

create function public.bulk_add_tags(bookmark_ids uuid[], new_tags text[])
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  return private.append_tags(bookmark_ids, new_tags);
end
$$;

create function public.append_tags_to_bookmarks(bookmark_ids uuid[], new_tags text[])
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
begin
  return private.append_tags(bookmark_ids, new_tags);
end
$$;

create function public.bulk_set_favorite(bookmark_ids uuid[], favorite boolean)
  returns uuid[]
  language plpgsql security definer
  set search_path = ''
  as $$
declare
  allowed uuid[];
begin
  if favorite is null then
    raise exception 'favorite must be true or false' using errcode = '22023';
  end if;
  allowed := private.editable_cards(bookmark_ids);
  update public.bookmarks b
     set is_favorite = favorite
   where b.id = any (allowed)
     and b.is_favorite is distinct from favorite;
  return allowed;
end
$$;

revoke all on function private.editable_cards(uuid[]) from public;
revoke all on function private.append_tags(uuid[], text[]) from public;

revoke all on function
  public.soft_delete_bookmarks(uuid[]),
  public.restore_bookmarks(uuid[]),
  public.permanent_delete_bookmarks(uuid[]),
  public.bulk_move_bookmarks(uuid[], uuid),
  public.bulk_add_tags(uuid[], text[]),
  public.append_tags_to_bookmarks(uuid[], text[]),
  public.bulk_set_favorite(uuid[], boolean)
  from public, anon, authenticated;

grant execute on function
  public.soft_delete_bookmarks(uuid[]),
  public.restore_bookmarks(uuid[]),
  public.permanent_delete_bookmarks(uuid[]),
  public.bulk_move_bookmarks(uuid[], uuid),
  public.bulk_add_tags(uuid[], text[]),
  public.append_tags_to_bookmarks(uuid[], text[]),
  public.bulk_set_favorite(uuid[], boolean)
  to authenticated;
