-- Someone else's card moves only among the collections of one owner. The placement rule
-- (the card's owner must be able to edit the collection it lands in) holds only at the
-- moment of the move: an editor could invite a card's owner into a collection of their
-- own, move the card there and remove the owner again, and so keep the card, its files
-- and the right to change it for good, whatever the owner later does. A card therefore
-- leaves the collections of the owner it was given to only by its own owner's hand, or
-- back into one of its owner's own collections.

-- Whether a card of p_card_owner, now in p_from, may be moved into p_to by someone else.
create or replace function private.card_may_move_to(p_card_owner uuid, p_from uuid, p_to uuid)
  returns boolean
  language sql stable security definer
  set search_path = ''
  as $$
    select p_from is not null and p_to is not null
       and (select c.user_id from public.collections c where c.id = p_to)
           in (p_card_owner, (select c.user_id from public.collections c where c.id = p_from))
  $$;

revoke all on function private.card_may_move_to(uuid, uuid, uuid) from public;
grant execute on function private.card_may_move_to(uuid, uuid, uuid) to authenticated, service_role;

create or replace function private.bookmarks_stay_with_collection_owner()
  returns trigger
  language plpgsql
  set search_path = ''
  as $$
declare
  uid constant uuid := auth.uid();
begin
  -- The server's own work and the card's owner are not limited here, and nobody gains a
  -- card by taking it out of a collection (a deleted collection lets its cards go).
  if uid is null or uid = new.user_id or new.collection_id is null
     or new.collection_id is not distinct from old.collection_id then
    return new;
  end if;
  if not private.card_may_move_to(new.user_id, old.collection_id, new.collection_id) then
    raise exception 'Only its owner can move this card into that collection'
      using errcode = '42501';
  end if;
  return new;
end
$$;

revoke all on function private.bookmarks_stay_with_collection_owner() from public;

drop trigger if exists bookmarks_stay_with_collection_owner on public.bookmarks;
create trigger bookmarks_stay_with_collection_owner
  before update of collection_id on public.bookmarks
  for each row execute function private.bookmarks_stay_with_collection_owner();

-- The bulk move skips such cards, like the other cards the caller may not move.
create or replace function public.bulk_move_bookmarks(bookmark_ids uuid[], target_collection_id uuid)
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
              and private.can_edit_collection_as(b.user_id, target_collection_id)
              and private.card_may_move_to(b.user_id, b.collection_id, target_collection_id)));
end
$$;
